#pragma once

#include <QWidget>

// The picture window Bildanzeige: created hidden at start-up and never destroyed.
class TBildanzeige : public QWidget
{
    Q_OBJECT

public:
    explicit TBildanzeige(QWidget* parent = nullptr);
};

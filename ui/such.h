#pragma once

#include <QDialog>

// The search dialog Suchen: modeless, created hidden at start-up and never destroyed.
class TSuchen : public QDialog
{
    Q_OBJECT

public:
    explicit TSuchen(QWidget* parent = nullptr);
};

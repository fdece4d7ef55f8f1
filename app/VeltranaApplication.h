#pragma once

#include <QApplication>

// The application object. Exceptions are caught where each handler starts; this is the
// safety net for one that still reaches Qt's event delivery: it goes to the default
// exception box and the program goes on.
class VeltranaApplication : public QApplication
{
    Q_OBJECT

public:
    VeltranaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

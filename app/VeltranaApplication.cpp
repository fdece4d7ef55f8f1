#include "VeltranaApplication.h"

#include "ui/ExceptionBox.h"

#include <QEvent>

VeltranaApplication::VeltranaApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Only the end request ends the program, never the last closed window.
    setQuitOnLastWindowClosed(false);
}

bool VeltranaApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::exception_ptr exception = std::current_exception();
        if (type == QEvent::Paint || type == QEvent::UpdateRequest)
            // No modal loop inside a paint: the box comes after the paint has finished.
            QMetaObject::invokeMethod(
                this, [exception] { ExceptionBox::report(exception); }, Qt::QueuedConnection);
        else
            ExceptionBox::report(exception);
        return false;
    }
}

#include "app/VeltranaApplication.h"

#include "ui/ExceptionBox.h"
#include "ui/PushButtonEnterKey.h"
#include "ui/widgets/AccessibleWidgets.h"

#include <QEvent>
#include <QThread>

VeltranaApplication::VeltranaApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Only the end request ends the program, never the last closed window.
    setQuitOnLastWindowClosed(false);
    installEventFilter(new PushButtonEnterKey(this));
    AccessibleWidgets::install();
}

bool VeltranaApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::exception_ptr exception = std::current_exception();
        // No modal loop inside a paint, and no window outside the user-interface thread: the
        // box then comes from the user-interface thread's event loop.
        if (type == QEvent::Paint || type == QEvent::UpdateRequest ||
            QThread::currentThread() != thread())
            QMetaObject::invokeMethod(
                this, [exception] { ExceptionBox::report(exception); }, Qt::QueuedConnection);
        else
            ExceptionBox::report(exception);
        return false;
    }
}

/*
 * Finds a named control of a given type below a root object, preferring the root's own window.
 */
#include "tests/support/ControlLookup.h"

#include <QList>
#include <QWidget>

namespace {
const QWidget* windowOf(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget ? widget->window() : nullptr;
}
} // namespace

QObject* findControl(const QObject& root, const char* name, const QMetaObject& type)
{
    const QList<QObject*> all = root.findChildren<QObject*>(QLatin1String(name));
    QObject* found = nullptr;
    for (QObject* candidate : all) {
        if (!type.cast(candidate))
            continue;
        if (windowOf(candidate) == windowOf(&root))
            return candidate;
        // Remembers the first match from another window, used only if the search finds none in the
        // root's window. Objects of the wrong type never get this far.
        if (!found)
            found = candidate;
    }
    if (!found)
        qFatal("no %s named %s below %s", type.className(), name, qPrintable(root.objectName()));
    return found;
}

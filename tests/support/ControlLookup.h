#pragma once

#include <QMetaObject>
#include <QObject>

// The control of that object name below `root` (in `root`'s own window when several windows
// below it have one of that name); the program stops with a message when there is none, so a
// renamed control fails loudly rather than as a null dereference.
QObject* findControl(const QObject& root, const char* name, const QMetaObject& type);
template <class T> T* control(const QObject& root, const char* name)
{
    return static_cast<T*>(findControl(root, name, T::staticMetaObject));
}

#pragma once

#include <QString>

// Where the running program lives, and the title the application object starts with.
class ExecutablePath
{
public:
    // The real (symlink-free) path of the running executable.
    static QString current();

    // The default application title: the file name after the last '/', cut before its
    // first full stop, every character after the first in lower case ("CATALOG.EXE" gives
    // "Catalog", "Start.Me.exe" gives "Start").
    static QString defaultTitle(const QString& executablePath);
};

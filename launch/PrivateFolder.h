#pragma once

#include <QString>

// A folder of the program's own data that only the user may enter: missing folders on the
// way are made with the mode 0700; folders that exist already are left as they are.
class PrivateFolder
{
public:
    // False when a folder of the path cannot be made.
    static bool make(const QString& path);
};

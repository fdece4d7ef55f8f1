#pragma once

#include <QString>

// The process-wide current directory, which programs started later inherit.
class CurrentDirectory
{
public:
    enum class Parent { Exists, Missing };

    // Changes to hostPath; throws InOutError on failure. An empty path (a disc path that names
    // no folder of this disc) fails as "path not found".
    static void set(const QString& hostPath);

    // The error code for an errno value of chdir().
    static int errorCodeFor(int errnoValue, Parent parent);
};

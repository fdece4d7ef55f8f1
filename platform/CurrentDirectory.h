#pragma once

#include "platform/InOutError.h"

#include <QString>

// The process-wide current directory, which programs started later inherit. An object, so
// that whoever changes it is handed one and tests can hand in one that fails.
class CurrentDirectory
{
public:
    enum class Parent { Exists, Missing };

    virtual ~CurrentDirectory() = default;

    // Changes to hostPath; throws InOutError on failure. An empty path (a disc path that names
    // no folder of this disc) fails as "path not found".
    virtual void set(const QString& hostPath);

    // The error code for an errno value of chdir().
    static InOutError::Code errorCodeFor(int errnoValue, Parent parent);
};

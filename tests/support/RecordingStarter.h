#pragma once

#include "platform/ProgramStarter.h"

#include <QDir>
#include <QStringList>

// Records what would have been started instead of starting it: "program|arguments|current
// directory" for a program, "open file" for a file handed to the desktop's opener.
class RecordingStarter : public ProgramStarter
{
public:
    void startProgram(const QString& program, const QStringList& arguments) override
    {
        started << program + u'|' + arguments.join(u' ') + u'|' + QDir::currentPath();
    }
    void openDocument(const QString& file) override { started << QStringLiteral("open ") + file; }

    QStringList started;
};

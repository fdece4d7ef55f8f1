#pragma once

#include "platform/ProgramStarter.h"

#include <QDir>
#include <QStringList>

// Records what would have been started instead of starting it: "program|arguments|current
// directory" for a program (then "|environment" when it adds to the environment), "open file"
// for a file handed to the desktop's opener. Every start is also kept whole in `starts`.
// Programs are found on PATH only when `installed` names them; the opener handles every type
// unless `openerHasNoHandler` is set, when it reports that at once.
class RecordingStarter : public ProgramStarter
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QStringList environment;
        QString directory;
    };

    void startProgram(const QString& program, const QStringList& arguments,
                      const QStringList& environment) override
    {
        QString line = program + u'|' + arguments.join(u' ') + u'|' + QDir::currentPath();
        if (!environment.isEmpty())
            line += u'|' + environment.join(u' ');
        started << line;
        starts.append({program, arguments, environment, QDir::currentPath()});
    }
    void openDocument(const QString& file, const NoHandlerReport& noHandler) override
    {
        started << QStringLiteral("open ") + file;
        if (openerHasNoHandler && noHandler)
            noHandler();
    }
    QString programPath(const QString& name) const override
    {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }

    QStringList started;
    QList<Start> starts;
    QStringList installed{QStringLiteral("dosbox"), QStringLiteral("wine")};
    bool openerHasNoHandler = false;
};

#pragma once

#include "platform/ProgramStarter.h"

#include <QDir>
#include <QHash>
#include <QStringList>

// Records what would have been started instead of starting it: "program|arguments|current
// directory" for a program (then "|environment" when it adds to the environment), "open file"
// for a file handed to the desktop's opener. Every start is also kept whole in `starts`; a
// logged start keeps its log and end report there, for a test to end it with `end()`.
// Programs are found on PATH only when `installed` names them (at /usr/bin, or where `paths`
// says); the opener opens every file unless `openerExitCode` is set, which it then reports at
// once.
class RecordingStarter : public ProgramStarter
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QStringList environment;
        QString directory;
        QString logFile;
        EndReport ended;
    };

    void startProgram(const QString& program, const QStringList& arguments,
                      const QStringList& environment) override
    {
        QString line = program + u'|' + arguments.join(u' ') + u'|' + QDir::currentPath();
        if (!environment.isEmpty())
            line += u'|' + environment.join(u' ');
        started << line;
        starts.append({program, arguments, environment, QDir::currentPath(), {}, {}});
    }
    void startLogged(const QString& program, const QStringList& arguments,
                     const QStringList& environment, const QString& logFile,
                     const EndReport& ended) override
    {
        startProgram(program, arguments, environment);
        starts.last().logFile = logFile;
        starts.last().ended = ended;
    }
    void openDocument(const QString& file, const OpenerFailure& failed) override
    {
        started << QStringLiteral("open ") + file;
        if (openerExitCode != 0 && failed)
            failed(openerExitCode);
    }
    QString programPath(const QString& name) const override
    {
        if (!installed.contains(name))
            return {};
        return paths.value(name, QStringLiteral("/usr/bin/") + name);
    }

    // Ends the last logged start as `ending` says.
    void end(const Ending& ending)
    {
        for (qsizetype i = starts.size() - 1; i >= 0; --i) {
            if (starts[i].ended) {
                const EndReport ended = starts[i].ended;
                starts[i].ended = {};
                ended(ending);
                return;
            }
        }
    }

    QStringList started;
    QList<Start> starts;
    QStringList installed{QStringLiteral("dosbox"), QStringLiteral("wine")};
    QHash<QString, QString> paths;
    int openerExitCode = 0;
};

#include "CommandLineStarter.h"

#include "CommandLine.h"
#include "platform/ProgramStarter.h"

#include <QFileInfo>

namespace {
bool isViewer(const QString& program)
{
    static const QStringList names = {QStringLiteral("notepad"), QStringLiteral("winhelp"),
                                      QStringLiteral("write")};
    return names.contains(program, Qt::CaseInsensitive);
}
} // namespace

CommandLineStarter::CommandLineStarter(const Disc& disc, ProgramStarter& starter)
    : m_disc(disc)
    , m_starter(&starter)
{}

void CommandLineStarter::start(const QString& commandLine) const
{
    const CommandLine line(commandLine);
    if (isViewer(line.program())) {
        // The viewers get the rest of the line as one file path, blanks included.
        const QString file = m_disc.hostPath(line.argumentText());
        if (!file.isEmpty() && QFileInfo(file).isFile())
            m_starter->openDocument(file);
        return;
    }
    const QString program = m_disc.hostPath(line.program());
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isFile())
        return; // nothing to start; like the old starter, nothing is reported
    if (info.isExecutable())
        m_starter->startProgram(program, line.arguments());
    else
        m_starter->openDocument(program);
}

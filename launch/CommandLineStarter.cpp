#include "launch/CommandLineStarter.h"

#include "launch/CommandLine.h"
#include "launch/DiscPath.h"
#include "platform/ProgramStarter.h"

#include <QFile>
#include <QFileInfo>

namespace {
// FAT and ISO mounts mark every file executable, so the execute bit alone would run an
// installer for the old system directly, where it silently fails. A file runs here only
// when the kernel can load it: an ELF image or a script with an interpreter line.
bool isRunnableHere(const QFileInfo& info)
{
    if (!info.isExecutable())
        return false;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f"
                                     "ELF") ||
           head.startsWith("#!");
}
} // namespace

CommandLineStarter::CommandLineStarter(const Disc& disc, ProgramStarter& starter)
    : m_disc(disc)
    , m_starter(&starter)
{}

void CommandLineStarter::start(const QString& commandLine) const
{
    const CommandLine line(commandLine);
    if (DiscPath::isViewer(line.program())) {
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
    if (isRunnableHere(info))
        m_starter->startProgram(program, line.arguments());
    else
        m_starter->openDocument(program);
}

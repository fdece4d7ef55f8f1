#include "launch/HostFileStarter.h"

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

bool HostFileStarter::runsHere(const QString& hostFile)
{
    return isRunnableHere(QFileInfo(hostFile));
}

HostFileStarter::HostFileStarter(ProgramStarter& starter)
    : m_starter(&starter)
{}

void HostFileStarter::start(const QString& hostFile, const QStringList& arguments) const
{
    const QFileInfo info(hostFile);
    if (hostFile.isEmpty() || !info.isFile())
        return; // nothing to start; like the old starter, nothing is reported
    if (runsHere(hostFile))
        m_starter->startProgram(hostFile, arguments, {});
    else
        m_starter->openDocument(hostFile, {});
}

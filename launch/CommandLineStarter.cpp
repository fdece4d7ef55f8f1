/*
 * Parses the line, maps its program to a host path and hands both on; the starter isn't owned and
 * must outlive this object.
 */
#include "launch/CommandLineStarter.h"

#include "launch/CommandLine.h"
#include "launch/HostFileStarter.h"

CommandLineStarter::CommandLineStarter(const Disc& disc, ProgramStarter& starter)
    : m_disc(disc)
    , m_starter(&starter)
{}

void CommandLineStarter::start(const QString& commandLine) const
{
    const CommandLine line(commandLine);
    HostFileStarter(*m_starter).start(m_disc.hostPath(line.program()), line.arguments());
}

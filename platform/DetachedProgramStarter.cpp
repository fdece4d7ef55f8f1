#include "platform/DetachedProgramStarter.h"

#include <QProcess>

void DetachedProgramStarter::startProgram(const QString& program, const QStringList& arguments)
{
    QProcess::startDetached(program, arguments);
}

void DetachedProgramStarter::openDocument(const QString& file)
{
    // "--" is not understood by xdg-open; a leading "-" is avoided by always passing an
    // absolute path, which the disc paths are.
    QProcess::startDetached(QStringLiteral("xdg-open"), {file});
}

#include "CatalogStartup.h"

#include "MessageDialog.h"
#include "catalog/CatalogTable.h"
#include "launch/CommandLineStarter.h"
#include "launch/DiscPath.h"
#include "platform/CurrentDirectory.h"
#include "platform/Disc.h"

CatalogStartup::CatalogStartup(const QString& executablePath)
    : m_executablePath(executablePath)
{}

QString CatalogStartup::catalogDirectory() const
{
    return m_executablePath.left(m_executablePath.lastIndexOf(u'/') + 1);
}

QString CatalogStartup::openFailureQuestion(const QString& catalogDirectory)
{
    return QStringLiteral("Tabelle \"") + catalogDirectory +
           QStringLiteral("programm.dbf\" konnte nicht geöffnet werden.") + u'\r' +
           QStringLiteral("Eventuell ist die Borland Database Engine noch nicht installiert.") +
           QStringLiteral("\r\r") +
           QStringLiteral("Wollen Sie die Borland Database Engine jetzt installieren?");
}

QString CatalogStartup::notFoundNotice()
{
    return QStringLiteral("Programm wurde nicht gefunden!");
}

CatalogStartup::Result CatalogStartup::open(CatalogTable& table, ProgramStarter& starter) const
{
    Result result;
    try {
        table.setDatabaseName(catalogDirectory());
        table.open();
    } catch (...) {
        // The reason itself is never shown; the question covers every cause.
        const MessageDialog::Answer answer = MessageDialog::showError(
            openFailureQuestion(catalogDirectory()), MessageDialog::Buttons::YesNo);
        if (answer == MessageDialog::Answer::Yes)
            installEngine(starter);
        result.loadFailed = true;
    }
    result.driveLetter = Disc::ofExecutable(m_executablePath).driveLetter();
    return result;
}

void CatalogStartup::installEngine(ProgramStarter& starter) const
{
    const Disc disc = Disc::ofExecutable(m_executablePath);
    const QString letter = disc.driveLetter();
    try {
        CurrentDirectory::set(disc.hostPath(DiscPath::engineInstallerDirectory(letter)));
        CommandLineStarter(disc, starter).start(DiscPath::engineInstallerCommand(letter));
    } catch (...) {
        MessageDialog::showError(notFoundNotice(), MessageDialog::Buttons::Ok);
    }
}

/*
 * Opens the catalog's table at start-up and turns a failure into a message and a loadFailed
 * result. open() first asks the disc's volume for a fault and stops there if it has one; otherwise
 * it opens the table, and an exception leads to the question whether to install the database
 * engine. On Yes, installEngine() starts the installer from the disc.
 */
#include "ui/CatalogStartup.h"

#include "catalog/CatalogTable.h"
#include "launch/DiscPrograms.h"
#include "ui/DiscCatalogSource.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>

CatalogStartup::CatalogStartup(const Environment& environment)
    : m_environment(environment)
{}

QString CatalogStartup::openFailureQuestion(const QString& catalogDirectory)
{
    // The directory goes directly in front of the file name, so it has to bring its own separator:
    // "D:\" gives "D:\programm.dbf".
    return QCoreApplication::translate("CatalogStartup",
                                       "Tabelle \"%1programm.dbf\" konnte nicht geöffnet werden.")
               .arg(catalogDirectory) +
           u'\r' +
           QCoreApplication::translate(
               "CatalogStartup",
               "Eventuell ist die Borland Database Engine noch nicht installiert.") +
           QStringLiteral("\r\r") +
           QCoreApplication::translate(
               "CatalogStartup", "Wollen Sie die Borland Database Engine jetzt installieren?");
}

QString CatalogStartup::notFoundNotice()
{
    return QCoreApplication::translate("CatalogStartup", "Programm wurde nicht gefunden!");
}

QString CatalogStartup::unreadableImageMessage(const QString& image, const QString& reason)
{
    return QCoreApplication::translate("CatalogStartup", "Das Abbild %1 kann nicht gelesen werden.")
               .arg(image) +
           u'\r' + reason + u'.';
}

CatalogStartup::Result CatalogStartup::open(CatalogTable& table) const
{
    Result result;
    // Set before anything can fail, so the caller has the drive letter even when loadFailed is
    // true.
    result.driveLetter = m_environment.disc.driveLetter();
    const QString fault = m_environment.disc.volume().translatedErrorString();
    if (!fault.isEmpty()) {
        MessageDialog::showError(unreadableImageMessage(m_environment.disc.location(), fault),
                                 MessageDialog::Buttons::Ok);
        result.loadFailed = true;
        return result;
    }
    try {
        table.setDatabaseName(m_environment.catalogDirectory);
        table.setSourceOpener(DiscCatalogSource::of(m_environment.disc));
        table.open(CatalogTable::RecordReading::FirstRecordsFirst);
    } catch (...) {
        // The reason itself is never shown; the question covers every cause.
        const MessageDialog::Answer answer = MessageDialog::showError(
            openFailureQuestion(m_environment.catalogDirectory), MessageDialog::Buttons::YesNo);
        if (answer == MessageDialog::Answer::Yes)
            installEngine();
        // Also set after a Yes: the table is not opened again once the installer has been started.
        result.loadFailed = true;
    }
    return result;
}

void CatalogStartup::installEngine() const
{
    try {
        DiscPrograms(m_environment.disc, m_environment.programStarter,
                     m_environment.currentDirectory)
            .startEngineInstaller();
    } catch (...) {
        // Whatever kept the installer from starting, the user sees this one notice and open() goes
        // on to return its result.
        MessageDialog::showError(notFoundNotice(), MessageDialog::Buttons::Ok);
    }
}

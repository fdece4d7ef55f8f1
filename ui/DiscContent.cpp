#include "ui/DiscContent.h"

#include "catalog/CatalogTable.h"
#include "catalog/TextDecoder.h"
#include "launch/DiscPath.h"
#include "launch/DiscPrograms.h"
#include "platform/DiscFile.h"
#include "platform/ExtractionError.h"
#include "platform/ProgramStarter.h"
#include "platform/RegularFileReader.h"
#include "ui/ApplicationShell.h"
#include "ui/CatalogStartup.h"
#include "ui/DescriptionWindow.h"
#include "ui/FileOpenError.h"
#include "ui/GifPicture.h"
#include "ui/MessageDialog.h"
#include "ui/PictureWindow.h"
#include "ui/ScreenCentring.h"

#include <QCoreApplication>
#include <QFileInfo>

DiscContent::DiscContent(const Environment& environment, CatalogTable& table)
    : m_environment(environment)
    , m_folder(table, CatalogColumn::Verz)
    , m_installerPath(table, CatalogColumn::Pfad)
    , m_table(&table)
    , m_name(table, CatalogColumn::Name)
    , m_system(table, CatalogColumn::System)
{}

PictureWindow* DiscContent::pictureWindow() const
{
    return m_pictureWindow;
}

void DiscContent::setPictureWindow(PictureWindow* window)
{
    m_pictureWindow = window;
}

void DiscContent::showScreenshot()
{
    if (!m_pictureWindow)
        return;
    const QString path = DiscPath::screenshot(m_driveLetter, m_folder.asString());
    // Read straight from the disc, folder or image. A picture that leads out of the disc, or
    // is no file, or is too large to be a screenshot, reads as a missing one, named where the
    // user would look for it.
    const QString nominal = m_environment.disc.nominalHostPath(path);
    const QString named = nominal.isEmpty() ? path : nominal;
    const std::unique_ptr<DiscFile> file = m_environment.disc.openFile(path);
    if (!file)
        throw FileOpenError(named);
    if (file->size() > GifPicture::maximumFileSize)
        throw FileOpenError(named, FileOpenError::Reason::TooLarge);
    QByteArray bytes;
    if (!m_environment.disc.readFile(path, GifPicture::maximumFileSize, bytes))
        throw FileOpenError(named);
    // Decoding throws before anything of the window has changed.
    const GifPicture picture = GifPicture::fromData(bytes, named);
    PictureWindow& window = *m_pictureWindow;
    window.setPicture(picture);
    window.resize(picture.size().width(), window.height());
    window.resize(window.width(), picture.size().height());
    const QPoint place = ScreenCentring::topLeft(window.size(), ScreenCentring::primaryScreen(),
                                                 ScreenCentring::Overhang::BothEdges);
    window.move(place.x(), window.y());
    window.move(window.x(), place.y());
    ApplicationShell::execModal(window, QDialog::Rejected);
}

void DiscContent::openDescription()
{
    const QString file = DiscPrograms(m_environment.disc, m_environment.programStarter,
                                      m_environment.currentDirectory)
                             .findDescription(m_folder.asString());
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        showDescription(file);
    else
        openInOpener(m_environment.programStarter, file); // stands in for the old viewers
}

void DiscContent::startInstaller()
{
    DiscPrograms::InstallerStart result = DiscPrograms::InstallerStart::Started;
    QString failedPath;
    try {
        result = DiscPrograms(m_environment.disc, m_environment.programStarter,
                              m_environment.currentDirectory)
                     .startInstaller({m_installerPath.asString(), m_system.asInteger(),
                                      m_name.asString(), m_environment.dataFolder},
                                     &failedPath);
    } catch (const ExtractionError& e) {
        // The program is there, but its copy out of the image failed: say why, not that it
        // was not found.
        MessageDialog::showError(QString::fromUtf8(e.what()), MessageDialog::Buttons::Ok);
        return;
    } catch (...) {
        MessageDialog::showError(CatalogStartup::notFoundNotice(), MessageDialog::Buttons::Ok);
        return;
    }
    switch (result) {
    case DiscPrograms::InstallerStart::Started:
    case DiscPrograms::InstallerStart::NoProgram:
        return;
    case DiscPrograms::InstallerStart::DosBoxMissing:
        MessageDialog::showError(dosBoxMissingNotice(), MessageDialog::Buttons::Ok);
        return;
    case DiscPrograms::InstallerStart::WineMissing:
        MessageDialog::showError(wineMissingNotice(), MessageDialog::Buttons::Ok);
        return;
    case DiscPrograms::InstallerStart::NoDataFolder:
        MessageDialog::showError(
            QCoreApplication::translate("DiscContent", "%1 kann nicht angelegt werden.")
                .arg(failedPath),
            MessageDialog::Buttons::Ok);
        return;
    }
}

EntryFiles DiscContent::entryFiles() const
{
    return EntryFiles(m_environment.disc, m_folder.asString(), m_installerPath.asString());
}

// ---- Description texts and the installers of the old systems ----

QString DiscContent::dosBoxMissingNotice()
{
    return QCoreApplication::translate(
        "DiscContent",
        "Für DOS-Programme wird DOSBox gebraucht. Bitte das Paket dosbox installieren.");
}

QString DiscContent::wineMissingNotice()
{
    return QCoreApplication::translate(
        "DiscContent",
        "Für Windows-Programme wird Wine gebraucht. Bitte das Paket wine installieren.");
}

QString DiscContent::noHandlerNotice(const QString& file)
{
    return QCoreApplication::translate("DiscContent",
                                       "Für Dateien vom Typ .%1 ist kein Programm eingerichtet.")
        .arg(QFileInfo(file).suffix());
}

void DiscContent::openInOpener(ProgramStarter& starter, const QString& file)
{
    // The report comes later, when the opener has ended; it needs nothing of this object.
    starter.openDocument(file, [file] {
        MessageDialog::showError(noHandlerNotice(file), MessageDialog::Buttons::Ok);
    });
}

void DiscContent::showDescription(const QString& file)
{
    // A file over the bound is refused unread, one that grows meanwhile is read no further
    // than a byte past it, and a FIFO or device that took the file's name never holds the
    // window.
    const RegularFileReader::Contents contents =
        RegularFileReader(maximumDescriptionSize).read(file);
    switch (contents.status) {
    case RegularFileReader::Status::Read:
        break;
    case RegularFileReader::Status::TooLarge:
        throw FileOpenError(file, FileOpenError::Reason::TooLarge);
    case RegularFileReader::Status::CannotOpen:
    case RegularFileReader::Status::NotRegularFile:
        throw FileOpenError(file);
    }
    const TextDecoder decoded(contents.data, m_table->codePageName());
    auto* window = new DescriptionWindow(m_parentWindow);
    window->setWindowTitle(m_name.asString());
    if (decoded.isText())
        window->setText(decoded.text());
    else
        window->setNotText();
    ProgramStarter* starter = &m_environment.programStarter;
    QObject::connect(window, &DescriptionWindow::openerRequested, window,
                     [starter, file] { openInOpener(*starter, file); });
    window->show();
}

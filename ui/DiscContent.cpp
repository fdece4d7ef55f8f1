/*
 * Carries out what the user asks of one catalog entry: its screenshot, its description and its
 * installer, found through the entry's fields and the environment's disc. For the installer,
 * tryInstaller() reports what is lacking, setUpWine() or copyDiscForWine() supplies it behind a
 * wait window, and the start is tried again. A picture or description that cannot be opened is
 * thrown to the caller as FileOpenError, while trouble with the installer is told here in a
 * message. Programs that end later report through static functions, which do not need this object
 * to be alive.
 */
#include "ui/DiscContent.h"

#include "catalog/CatalogTable.h"
#include "catalog/Platform.h"
#include "catalog/TextDecoder.h"
#include "disc/DiscFile.h"
#include "disc/ExtractionError.h"
#include "launch/DiscPath.h"
#include "launch/DiscPrograms.h"
#include "launch/ImageMount.h"
#include "launch/WineBoot.h"
#include "launch/WineLaunch.h"
#include "launch/WinePrefix.h"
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
#include "ui/WaitWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <exception>

namespace {

// The installer starter tells the catalog's platforms apart without knowing the catalog.
DiscPrograms::System installerSystem(int system)
{
    // A number the catalog has no platform for becomes Other rather than an error.
    const std::optional<Platform> platform = platformOf(system);
    if (!platform)
        return DiscPrograms::System::Other;
    switch (*platform) {
    case Platform::Dos:
        return DiscPrograms::System::Dos;
    case Platform::Windows31:
        return DiscPrograms::System::Windows31;
    case Platform::Windows95:
        return DiscPrograms::System::Windows95;
    }
    return DiscPrograms::System::Other;
}

} // namespace

// The table is kept by pointer and asked for its code page when a description is shown, so it must
// outlive this object.
DiscContent::DiscContent(const Environment& environment, CatalogTable& table)
    : m_environment(environment)
    , m_folder(table.field(CatalogColumn::Verz))
    , m_installerPath(table.field(CatalogColumn::Pfad))
    , m_table(&table)
    , m_name(table.field(CatalogColumn::Name))
    , m_system(table.field(CatalogColumn::System))
    , m_imageMount(std::make_unique<ImageMount>(environment.programStarter))
{}

// Defined here because deleting the ImageMount needs its complete type, which is included above.
DiscContent::~DiscContent() = default;

PictureWindow* DiscContent::pictureWindow() const
{
    return m_pictureWindow;
}

// Until a window is set here, showScreenshot() does nothing.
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
    // When the disc names no host path, the error message falls back on the path on the disc.
    const QString named = nominal.isEmpty() ? path : nominal;
    const std::unique_ptr<DiscFile> file = m_environment.disc.openFile(path);
    if (!file)
        throw FileOpenError(named);
    // The size is checked before reading, so that a picture over the bound gets its own reason; a
    // failed readFile() could only be told as a file that does not open.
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
    // Centred by the size the window really took: its minimum size may have kept it larger than
    // the picture.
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
    // An entry without a description is passed over without a message.
    if (file.isEmpty())
        return;
    // Letter case does not count and only the part after the last dot does: README.TXT opens in
    // the program's own window, README.DOC goes to the desktop's opener.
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
        // There are at most three tries: the first may ask for Wine to be set up, the second for
        // the disc to be copied, and the third result is taken as it is. No need is met twice, so
        // this cannot go round for ever.
        result = tryInstaller(&failedPath);
        // Each need is met once; then the installer starts or says why it cannot.
        if (result == DiscPrograms::InstallerStart::WineNeedsSetup) {
            // False means that the user cancelled or has already been told the reason, so nothing
            // more is shown.
            if (!setUpWine())
                return;
            result = tryInstaller(&failedPath);
        }
        if (result == DiscPrograms::InstallerStart::DiscNeedsCopy) {
            if (!copyDiscForWine())
                return;
            result = tryInstaller(&failedPath);
        }
    } catch (const ExtractionError& e) {
        // The program is there, but its copy out of the image failed: say why, not that it
        // was not found.
        MessageDialog::showError(QString::fromUtf8(e.what()), MessageDialog::Buttons::Ok);
        return;
    } catch (...) {
        // Whatever else is thrown in these steps ends here as the not-found notice and does not
        // reach the caller.
        MessageDialog::showError(CatalogStartup::notFoundNotice(), MessageDialog::Buttons::Ok);
        return;
    }
    QString notice;
    // Each case either returns or fills the notice, so the message after the switch has a text. A
    // new result needs a decision here as well.
    switch (result) {
    case DiscPrograms::InstallerStart::Started:
    case DiscPrograms::InstallerStart::NoProgram:
    case DiscPrograms::InstallerStart::WineNeedsSetup: // made, yet Wine does not take it
    case DiscPrograms::InstallerStart::DiscNeedsCopy:
        return;
    case DiscPrograms::InstallerStart::DosBoxMissing:
        notice = dosBoxMissingNotice();
        break;
    case DiscPrograms::InstallerStart::WineMissing:
        notice = wineMissingNotice();
        break;
    case DiscPrograms::InstallerStart::ThirtyTwoBitWineMissing:
        notice = thirtyTwoBitWineMissingNotice();
        break;
    case DiscPrograms::InstallerStart::DosBoxStillRunning:
        notice = dosBoxRunningNotice();
        break;
    case DiscPrograms::InstallerStart::NoDataFolder:
        // The one result that uses failedPath, which tryInstaller() hands on to be filled.
        notice = QCoreApplication::translate("DiscContent", "%1 kann nicht angelegt werden.")
                     .arg(failedPath);
        break;
    }
    MessageDialog::showError(notice, MessageDialog::Buttons::Ok);
}

DiscPrograms::InstallerStart DiscContent::tryInstaller(QString* failedPath)
{
    // The values are given by position, so their order has to follow the members of Installer. The
    // list of running DOSBoxes and the image mount belong to this object and are the same ones in
    // each try, while the rest is gathered afresh. reportEnd is a static function and carries no
    // pointer to this object.
    DiscPrograms::Installer installer{m_installerPath.asString(),
                                      installerSystem(m_system.asInteger()),
                                      m_name.asString(),
                                      m_environment.dataFolder,
                                      m_environment.logFolder,
                                      m_runningDosBoxes,
                                      &reportEnd,
                                      m_imageMount.get()};
    return DiscPrograms(m_environment.disc, m_environment.programStarter,
                        m_environment.currentDirectory)
        .startInstaller(installer, failedPath);
}

bool DiscContent::setUpWine()
{
    ProgramStarter& starter = m_environment.programStarter;
    const QString wineboot = starter.programPath(QStringLiteral("wineboot"));
    if (wineboot.isEmpty()) {
        MessageDialog::showError(wineMissingNotice(), MessageDialog::Buttons::Ok);
        return false;
    }
    // Declared before the window and so destroyed after it; its last lines are still needed once
    // the window has closed.
    WineBoot boot(
        wineboot, starter.programPath(QStringLiteral("wineserver")),
        WinePrefix(WineLaunch(m_environment.dataFolder).prefix(), WinePrefix::installedWineInf()));
    WaitWindow window(QCoreApplication::translate("DiscContent", "Wine wird eingerichtet …"),
                      WaitWindow::Cancelling::Allowed, m_parentWindow);
    // A loop ended by the end request leaves it cancelled; the prefix goes on the next try.
    WineBoot::Result result = WineBoot::Result::Cancelled;
    QObject::connect(&window, &WaitWindow::cancelRequested, &boot, &WineBoot::cancel);
    // Connected before start(), so that no end goes unheard. This handler records the result and
    // closes the window, which lets the modal loop below return.
    QObject::connect(&boot, &WineBoot::finished, &window, [&](WineBoot::Result ended) {
        result = ended;
        window.done(QDialog::Accepted);
    });
    boot.start();
    ApplicationShell::execModal(window, QDialog::Rejected);
    // A cancelled setup gets no message, as the user asked for it; it still returns false, and the
    // installer is not tried again.
    if (result == WineBoot::Result::Failed)
        MessageDialog::showError(
            QCoreApplication::translate("DiscContent",
                                        "Wine konnte nicht eingerichtet werden. Wine meldete "
                                        "zuletzt:\n\n%1")
                .arg(boot.lastLines()),
            MessageDialog::Buttons::Ok);
    return result == WineBoot::Result::Succeeded;
}

bool DiscContent::copyDiscForWine()
{
    const Disc disc = m_environment.disc;
    QString error;
    // The copy runs beside the window, which stays painted; nothing else reads the disc's
    // cache meanwhile, as the window is modal.
    std::unique_ptr<QThread> copy(QThread::create([disc, &error] {
        // An exception that left the thread's function would end the program, so the reason is
        // carried out as text. An empty text stands for success.
        try {
            // The returned path is not used: the call is made for the copy it leaves behind, which
            // the next tryInstaller() relies on.
            disc.realPath(disc.driveLetter() + QStringLiteral(":\\"),
                          DiscVolume::Contents::Everything);
        } catch (const ExtractionError& e) {
            error = QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }));
    WaitWindow window(QCoreApplication::translate("DiscContent", "Die CD wird für Wine kopiert …"),
                      WaitWindow::Cancelling::NotAllowed, m_parentWindow);
    // The signal comes from the copying thread, but the window belongs to this one, so Qt queues
    // the call. Even a copy that ends before exec() has begun closes the window from within its
    // loop and not too early.
    QObject::connect(copy.get(), &QThread::finished, &window,
                     [&window] { window.done(QDialog::Accepted); });
    copy->start();
    window.exec();
    // The window's loop can also end before the copy does. A QThread must not be destroyed while
    // it runs, and the thread still writes to the local error; once wait() has returned, that text
    // can be read without a lock.
    copy->wait();
    if (!error.isEmpty()) {
        MessageDialog::showError(error, MessageDialog::Buttons::Ok);
        return false;
    }
    return true;
}

void DiscContent::reportEnd(DiscPrograms::Runner runner, const ProgramStarter::Ending& ending,
                            const QString& logFile)
{
    if (!ending.isFailure())
        return;
    // An emulator that ran a while ran the installer; its status then is the installer's own
    // business, which the user watched.
    if (runner != DiscPrograms::Runner::Host &&
        ending.runningMilliseconds >= quickFailureMilliseconds)
        return;
    MessageDialog::showError(installerFailedNotice(ending, logFile), MessageDialog::Buttons::Ok);
}

EntryFiles DiscContent::entryFiles() const
{
    return EntryFiles(m_environment.disc, m_folder.asString(), m_installerPath.asString());
}

// ---- Description texts and the installers of the old systems ----

QString DiscContent::dosBoxMissingNotice()
{
    // All notices here are looked up under the context "DiscContent", so a translation must file
    // them under that name; without one the German text is shown as written.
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

QString DiscContent::thirtyTwoBitWineMissingNotice()
{
    return QCoreApplication::translate(
        "DiscContent",
        "Dieses Installationsprogramm ist für 16- oder 32-Bit-Windows geschrieben. Installiert "
        "ist nur das 64-Bit-Wine; das 32-Bit-Wine fehlt. Als Administrator:\n\n"
        "dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386");
}

QString DiscContent::dosBoxRunningNotice()
{
    return QCoreApplication::translate(
        "DiscContent",
        "DOSBox läuft noch mit Laufwerk C:. Bitte DOSBox erst beenden: zwei DOSBox auf einem "
        "Laufwerk C: verlieren Dateien.");
}

QString DiscContent::installerFailedNotice(const ProgramStarter::Ending& ending,
                                           const QString& logFile)
{
    // The exit code is named only for a program that ended by itself; one that never started or
    // crashed has no status of its own to tell.
    const QString how =
        ending.how == ProgramStarter::Ending::How::FailedToStart
            ? QCoreApplication::translate("DiscContent", "konnte nicht gestartet werden")
        : ending.how == ProgramStarter::Ending::How::Crashed
            ? QCoreApplication::translate("DiscContent", "ist abgestürzt")
            : QCoreApplication::translate("DiscContent", "endete mit Status %1")
                  .arg(ending.exitCode);
    // Both values go in with one call, so that a "%2" within the first would not be taken for a
    // placeholder.
    return QCoreApplication::translate("DiscContent",
                                       "Das Installationsprogramm %1. Was es ausgegeben hat, "
                                       "steht in:\n%2")
        .arg(how, logFile);
}

// For README.DOC and code 4, the notice names the file, the type .DOC and "xdg-open: 4".
QString DiscContent::openerFailedNotice(const QString& file, int exitCode)
{
    return QCoreApplication::translate("DiscContent",
                                       "%1 konnte nicht geöffnet werden: Das Programm für "
                                       "Dateien vom Typ .%2 ist fehlgeschlagen (xdg-open: %3).")
        .arg(file, QFileInfo(file).suffix())
        .arg(exitCode);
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
    starter.openDocument(file, [file](int exitCode) {
        // xdg-open's 3: no program for the type; without xdg-open (-1) none either.
        const bool noHandler = exitCode == 3 || exitCode < 0;
        // Codes 3 and -1 lead to noHandlerNotice(), a 4 to openerFailedNotice().
        MessageDialog::showError(noHandler ? noHandlerNotice(file)
                                           : openerFailedNotice(file, exitCode),
                                 MessageDialog::Buttons::Ok);
    });
}

void DiscContent::showDescription(const QString& file)
{
    // A file over the bound is refused unread, one that grows meanwhile is read no further
    // than a byte past it, and a FIFO or device that took the file's name never holds the
    // window.
    const RegularFileReader::Contents contents =
        RegularFileReader(maximumDescriptionSize).read(file);
    // Every failure throws before a window is made, so none is left behind empty.
    switch (contents.status) {
    case RegularFileReader::Status::Read:
        break;
    case RegularFileReader::Status::TooLarge:
        throw FileOpenError(file, FileOpenError::Reason::TooLarge);
    case RegularFileReader::Status::CannotOpen:
    case RegularFileReader::Status::NotRegularFile:
        throw FileOpenError(file);
    }
    // The bytes are decoded with the code page of the catalog table, as the description file is
    // not asked for one.
    const TextDecoder decoded(contents.data, m_table->codePageName());
    // Not kept anywhere: the window deletes itself when it is closed, or goes with its parent.
    auto* window = new DescriptionWindow(m_parentWindow);
    window->setWindowTitle(m_name.asString());
    if (decoded.isText())
        window->setText(decoded.text());
    else
        window->setNotText();
    // The window stays open after this function returns and may outlast this object, so the
    // handler captures the starter and the path instead of this. The starter has to live as long
    // as the window.
    ProgramStarter* starter = &m_environment.programStarter;
    QObject::connect(window, &DescriptionWindow::openerRequested, window,
                     [starter, file] { openInOpener(*starter, file); });
    // Shown without waiting, so the catalog stays usable and several descriptions can be open side
    // by side.
    window->show();
}

#include "ui/DiscContent.h"

#include "catalog/CatalogTable.h"
#include "launch/DiscPath.h"
#include "launch/DiscPrograms.h"
#include "ui/ApplicationShell.h"
#include "ui/CatalogStartup.h"
#include "ui/FileOpenError.h"
#include "ui/GifPicture.h"
#include "ui/MessageDialog.h"
#include "ui/PictureWindow.h"
#include "ui/ScreenCentring.h"

DiscContent::DiscContent(const Environment& environment, CatalogTable& table)
    : m_environment(environment)
    , m_folder(table, CatalogColumn::Verz)
    , m_installerPath(table, CatalogColumn::Pfad)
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
    QByteArray bytes;
    if (!m_environment.disc.readFile(path, screenshotLimit, bytes)) {
        const QString named = m_environment.disc.nominalHostPath(path);
        throw FileOpenError(named.isEmpty() ? path : named);
    }
    // Decoding throws before anything of the window has changed.
    const GifPicture picture = GifPicture::fromBytes(bytes);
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
    DiscPrograms(m_environment.disc, m_environment.programStarter, m_environment.currentDirectory)
        .openDescription(m_folder.asString());
}

void DiscContent::startInstaller()
{
    try {
        DiscPrograms(m_environment.disc, m_environment.programStarter,
                     m_environment.currentDirectory)
            .startInstaller(m_installerPath.asString());
    } catch (...) {
        MessageDialog::showError(CatalogStartup::notFoundNotice(), MessageDialog::Buttons::Ok);
    }
}

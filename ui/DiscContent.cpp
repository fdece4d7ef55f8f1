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
    const QString hostPath = m_environment.disc.hostPath(path);
    // A picture that leads out of the disc reads as a missing one, named where the user
    // would look for it.
    if (hostPath.isEmpty()) {
        const QString named = m_environment.disc.nominalHostPath(path);
        throw FileOpenError(named.isEmpty() ? path : named);
    }
    // Loading throws before anything of the window has changed.
    const GifPicture picture = GifPicture::load(hostPath);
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

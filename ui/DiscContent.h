#pragma once

#include "catalog/CatalogField.h"
#include "ui/Environment.h"

#include <QPointer>
#include <QString>

class CatalogTable;
class PictureWindow;

// What the disc holds for the current entry of the catalog: its screenshot, shown in the
// picture window, its description text and its installer, handed to other programs. Each
// operation reads the record that is current when it runs.
class DiscContent
{
public:
    DiscContent(const Environment& environment, CatalogTable& table);

    // The drive letter the disc's paths are built with; start-up sets it once the catalog
    // is open.
    QString driveLetter() const { return m_driveLetter; }
    void setDriveLetter(const QString& letter) { m_driveLetter = letter; }

    // The window the screenshot is shown in; the entry routine hands it in.
    PictureWindow* pictureWindow() const;
    void setPictureWindow(PictureWindow* window);

    // Loads the screenshot into the picture window, sizes the window to it, centres it on
    // the primary screen and shows it modally; returns when the window has closed. Throws
    // FileOpenError or InvalidGraphicError, before anything of the window has changed, when
    // the picture cannot be loaded. Nothing happens without a picture window.
    void showScreenshot();
    // The largest screenshot file that is read.
    static constexpr qint64 screenshotLimit = qint64{64} << 20;
    // Makes the texts folder current (throws InOutError when it cannot be entered) and opens
    // the first description file that exists: a text, a help file, a word-processor document.
    void openDescription();
    // Starts the installer from its folder; "Programm wurde nicht gefunden!" in a message box
    // when the folder cannot be entered. Never throws.
    void startInstaller();

private:
    Environment m_environment;
    CatalogField m_folder;        // VERZ: names the screenshot and the description
    CatalogField m_installerPath; // PFAD
    QString m_driveLetter;
    QPointer<PictureWindow> m_pictureWindow;
};

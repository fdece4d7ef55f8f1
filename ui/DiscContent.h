#pragma once

#include "catalog/CatalogField.h"
#include "launch/DiscPrograms.h"
#include "launch/EntryFiles.h"
#include "ui/Environment.h"

#include <QPointer>
#include <QString>

#include <memory>

class CatalogTable;
class ImageMount;
class PictureWindow;
class ProgramStarter;
class QWidget;

// What the disc holds for the current entry of the catalog: its screenshot, shown in the
// picture window, its description text and its installer, handed to other programs. Each
// operation reads the record that is current when it runs.
class DiscContent
{
public:
    // Descriptions are a few kilobytes, a whole manual some hundred; a larger file is no
    // description and is refused before it is read. 1 MiB is some 13,000 lines of 80 columns,
    // which the window shows in a few tens of milliseconds; the worst text of that size, a
    // million empty lines, holds it for a few seconds (bench/ui/DescriptionWindowBench.cpp),
    // a price paid only for what is no description anyway.
    static constexpr qint64 maximumDescriptionSize = qint64(1) << 20;

    DiscContent(const Environment& environment, CatalogTable& table);
    ~DiscContent();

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
    // Makes the texts folder current (throws InOutError when it cannot be entered) and opens
    // the first description file that exists: a text in a description window of the program
    // (a child of the parent window; FileOpenError when it cannot be read or is larger than
    // maximumDescriptionSize), a help file or a word-processor document in the desktop's
    // opener, with a message when the desktop has no program for its type.
    void openDescription();
    // Starts the installer from its folder: DOS installers in DOSBox, Windows ones in Wine,
    // with a message naming the package to install when that is missing; "Programm wurde
    // nicht gefunden!" in a message box when the folder cannot be entered, or what went wrong
    // when it exists on an image but cannot be copied out of it. Wine's prefix is made first
    // and an image copied whole for Wine, each in a wait window. An installer that fails at
    // once is reported with its log. Never throws.
    void startInstaller();

    // Whether the disc holds the current entry's screenshot, description and installer, looked
    // up without extracting anything. Throws CatalogError when the record cannot be read.
    EntryFiles entryFiles() const;

    // The window the description windows belong to; the main window hands itself in.
    void setParentWindow(QWidget* window) { m_parentWindow = window; }

    static QString dosBoxMissingNotice();
    static QString wineMissingNotice();
    static QString thirtyTwoBitWineMissingNotice();
    static QString dosBoxRunningNotice();
    static QString noHandlerNotice(const QString& file);
    static QString openerFailedNotice(const QString& file, int exitCode);
    static QString installerFailedNotice(const ProgramStarter::Ending& ending,
                                         const QString& logFile);

    // A Wine or DOSBox start that fails sooner than this failed to start the installer; later,
    // the installer ran and the user saw what it did.
    static constexpr qint64 quickFailureMilliseconds = 10000;

private:
    Environment m_environment;
    CatalogField m_folder;        // VERZ: names the screenshot and the description
    CatalogField m_installerPath; // PFAD
    QString m_driveLetter;
    QPointer<PictureWindow> m_pictureWindow;

    // What the description window and the installers of the old systems need besides.
    static void openInOpener(ProgramStarter& starter, const QString& file);
    DiscPrograms::InstallerStart tryInstaller(QString* failedPath);
    // Each true when what the installer needs is there now.
    bool setUpWine();
    bool copyDiscForWine();
    static void reportEnd(DiscPrograms::Runner runner, const ProgramStarter::Ending& ending,
                          const QString& logFile);
    void showDescription(const QString& file);
    CatalogTable* m_table;
    CatalogField m_name;   // NAME: the description window's title, DOSBox's heading
    CatalogField m_system; // SYSTEM: 1 DOS, 2 and 3 Windows
    QPointer<QWidget> m_parentWindow;
    std::shared_ptr<int> m_runningDosBoxes = std::make_shared<int>(0);
    // Wine's drive D: for an .iso, unmounted when the disc's content goes.
    std::unique_ptr<ImageMount> m_imageMount;
};

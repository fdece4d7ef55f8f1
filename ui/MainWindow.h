#pragma once

#include "catalog/CatalogField.h"
#include "catalog/CatalogTable.h"
#include "ui/DiscContent.h"
#include "ui/Environment.h"
#include "ui/FindOptions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class CatalogList;
class DataLabel;
class MultiRowTabControl;
class PictureWindow;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class SearchDialog;

// The main window Form1: fixed 576 x 364 client area, minimise and close but no maximise.
// The entry routine builds it, runs the single-instance hand-over and then openCatalog.
//
// Across the top the banner; on the left the category tabs, the platform boxes and the list of
// entries; on the right the selected entry's details with "Suchen" and "Ende". Every control
// that shows catalog data is bound to Table1 and follows its current record by itself; only
// the platform name is written by code (showPlatformName). Table1 also serves as the data
// source of the bound controls.
//
// Every control keeps its old name as its objectName, which is how tests find it.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // What closing the window does: a disc started on its own ends the program with its
    // window; a disc opened from a collection's window closes and leaves that window open.
    enum class CloseAction { EndProgram, CloseWindow };

    explicit MainWindow(const Environment& environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    CloseAction closeAction() const { return m_closeAction; }
    void setCloseAction(CloseAction action) { m_closeAction = action; }

    // Table1: the catalog that every control shows.
    CatalogTable& table() { return m_table; }
    const CatalogTable& table() const { return m_table; }

    // Set at the end of openCatalog: the first character of the disc's path.
    QString discDriveLetter() const { return m_discContent.driveLetter(); }
    bool loadFailed() const { return m_loadFailed; }

    // The search dialog that "Suchen" brings up and whose requests find() answers; the entry
    // routine creates it as a dialog of this window and hands it over.
    SearchDialog* searchDialog() const;
    void setSearchDialog(SearchDialog* dialog);
    // The picture window that showScreenshot fills and shows; the entry routine hands it in.
    PictureWindow* pictureWindow() const { return m_discContent.pictureWindow(); }
    void setPictureWindow(PictureWindow* window) { m_discContent.setPictureWindow(window); }

public Q_SLOTS:
    // Opens the disc's catalog, or asks what to do when it cannot be opened.
    void openCatalog();
    // Writes the current entry's platform, the one value no bound control shows.
    void showPlatformName();
    // Sets the filter of the selected tab and the ticked platform boxes on the table.
    void applyFilter();
    // Run on every showing: a window whose catalog failed to open closes at once.
    void closeIfLoadFailed();
    // "Ende": closing the window ends the program.
    void requestEnd();

    // Search by name.
    void showSearchDialog();
    void find(const QString& text, FindOptions options);
    // Disc content, reached through the list's context menu.
    void showScreenshot();
    void openDescription();
    void startInstaller();

    // An entry a collection's index found on this disc, by its record number and name: its
    // tab is selected and its platform box ticked, as the search by name does, and it becomes
    // current. False when the catalog no longer holds it.
    bool showEntry(int record, const QString& name);

Q_SIGNALS:
    // Closed with CloseAction::CloseWindow.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBanner();
    void buildDetailPanel();
    void buildBrowser();
    void bindEvents();
    void buildDiscContentMenu();
    void updateDiscContentMenu();

    CatalogTable m_table;
    CatalogField m_platformCode{m_table.field(CatalogColumn::System)};
    CatalogField m_category{m_table.field(CatalogColumn::Typ)};

    // Banner.
    QFrame* m_bannerPanel = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_titleShadow = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_editionShadow = nullptr;
    QLabel* m_edition = nullptr;
    // Details of the current entry.
    QFrame* m_detailPanel = nullptr;
    QLabel* m_platformName = nullptr;
    DataLabel* m_detailName = nullptr;
    DataLabel* m_description = nullptr;
    QLabel* m_folderCaption = nullptr;
    DataLabel* m_folderName = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_endButton = nullptr;
    // Browser: tabs, platform boxes, list.
    QFrame* m_browserPanel = nullptr;
    MultiRowTabControl* m_categoryTabs = nullptr;
    QFrame* m_platformStrip = nullptr;
    QCheckBox* m_dosBox = nullptr;
    QCheckBox* m_windowsBox = nullptr;
    QCheckBox* m_win95Box = nullptr;
    CatalogList* m_list = nullptr;
    DataLabel* m_rowName = nullptr;
    DataLabel* m_rowVersion = nullptr;
    DataLabel* m_rowAuthor = nullptr;
    QMenu* m_entryMenu = nullptr;

    Environment m_environment;
    DiscContent m_discContent;
    bool m_loadFailed = false;
    CloseAction m_closeAction = CloseAction::EndProgram;
    bool m_drawn = false; // the first drawing has started the reading of the catalog's rest
    QPointer<SearchDialog> m_searchDialog;
};

#pragma once

#include "catalog/CatalogField.h"
#include "catalog/CatalogTable.h"
#include "ui/Bildanz.h"
#include "ui/Environment.h"

#include <QFlags>
#include <QPointer>
#include <QString>
#include <QWidget>

class CatalogList;
class DataLabel;
class MultiRowTabControl;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class TSuchen;

// The main window Form1: fixed 576 x 364 client area, minimise and close but no maximise.
// The entry routine builds it, runs the single-instance hand-over and then FormCreate.
//
// Across the top the banner; on the left the category tabs, the platform boxes and the list of
// entries; on the right the selected entry's details with "Suchen" and "Ende". Every control
// that shows catalog data is bound to Table1 and follows its current record by itself; only
// the platform name is written by code (Table1AfterScroll). Table1 also serves as the data
// source of the bound controls.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(const Environment& environment, QWidget* parent = nullptr);
    ~TForm1() override;

    CatalogTable Table1;
    CatalogField Table1NAME{Table1, CatalogColumn::Name};
    CatalogField Table1AUTOR{Table1, CatalogColumn::Autor};
    CatalogField Table1VERSION{Table1, CatalogColumn::Version};
    CatalogField Table1BESCHR{Table1, CatalogColumn::Beschr};
    CatalogField Table1PFAD{Table1, CatalogColumn::Pfad};
    CatalogField Table1VERZ{Table1, CatalogColumn::Verz};
    CatalogField Table1SYSTEM{Table1, CatalogColumn::System};
    CatalogField Table1TYP{Table1, CatalogColumn::Typ};
    CatalogField Table1SETUP{Table1, CatalogColumn::Setup};
    CatalogField Table1TOP{Table1, CatalogColumn::Top};

    // The controls, each with its own name as objectName. Parents own them.
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    DataLabel* TextNAME2 = nullptr;
    DataLabel* TextBESCHR = nullptr;
    DataLabel* TextDATUM = nullptr;
    QFrame* Panel5 = nullptr;
    MultiRowTabControl* TabControl1 = nullptr;
    CatalogList* DBCtrlGrid1 = nullptr;
    DataLabel* TextNAME = nullptr;
    DataLabel* TextVERSION = nullptr;
    DataLabel* TextAUTOR = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* SYSTEM = nullptr;
    QFrame* Panel1 = nullptr;
    QCheckBox* CB_DOS = nullptr;
    QCheckBox* CB_WIN = nullptr;
    QCheckBox* CB_WIN95 = nullptr;
    QPushButton* Suchenb = nullptr;
    QPushButton* Endeb = nullptr;
    QLabel* L32 = nullptr;
    QLabel* Label2 = nullptr;

    // The disc, the catalog's folder, the program starter and the current directory.
    const Environment& environment() const { return m_environment; }

    // Set at the end of FormCreate: the first character of the disc's path.
    QString discDriveLetter() const { return m_discDriveLetter; }
    bool loadFailed() const { return m_loadFailed; }

    // Search by name. The options of FindIt, each the opposite of one of the dialog's boxes.
    enum class FindOption {
        PartialKey = 0x1,   // the name begins with the text
        IgnoreCase = 0x2,   // letter case does not count
        WholeCatalog = 0x4, // not only the view: the tab follows the entry's category
    };
    Q_DECLARE_FLAGS(FindOptions, FindOption)

    // The search dialog that "Suchen" brings up; the entry routine hands it over.
    TSuchen* searchDialog() const;
    void setSearchDialog(TSuchen* dialog);
    // Disc content: the selected entry's screenshot, description text and installer, reached
    // through the list's context menu.
    QMenu* PopupMenu1 = nullptr;
    // The picture window that BildClick fills and shows; the entry routine hands it in.
    TBildanzeige* bildanzeige() const { return m_bildanzeige; }
    void setBildanzeige(TBildanzeige* window);

public Q_SLOTS:
    void FormCreate();
    void Table1AfterScroll();
    void FilterChange();
    void FormShow();
    void EndebClick();

    // Search by name.
    void SuchenbClick();
    void FindIt(const QString& text, TForm1::FindOptions options);
    // Disc content.
    void BildClick();
    void TextClick();
    void Installieren1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildBanner();
    void buildDetailPanel();
    void buildBrowser();
    void followDesktopColors();
    void bindEvents();
    void buildDiscContentMenu();

    Environment m_environment;
    QString m_discDriveLetter;
    bool m_loadFailed = false;
    bool m_placed = false;

    // Search by name.
    QPointer<TSuchen> m_searchDialog;
    QPointer<TBildanzeige> m_bildanzeige;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm1::FindOptions)

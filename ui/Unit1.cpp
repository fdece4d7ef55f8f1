#include "ui/Unit1.h"

#include "catalog/FilterBuilder.h"
#include "launch/DiscPath.h"
#include "launch/DiscPrograms.h"
#include "ui/ApplicationShell.h"
#include "ui/Bildanz.h"
#include "ui/CatalogStartup.h"
#include "ui/ExceptionBox.h"
#include "ui/FileOpenError.h"
#include "ui/GifPicture.h"
#include "ui/MessageDialog.h"
#include "ui/ScreenCentring.h"
#include "ui/WorkAreaCentring.h"
#include "ui/such.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/ImageControl.h"
#include "ui/widgets/MultiRowTabControl.h"
#include "ui/widgets/RowPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum class Weight { Normal, Bold };
enum class Slant { Upright, Italic };

// Character heights are pixel sizes; "Arial" reaches Liberation Sans through fontconfig, which
// has the same widths, so texts take the room they were laid out for.
QFont arial(int pixels, Weight weight = Weight::Normal, Slant slant = Slant::Upright)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(weight == Weight::Bold);
    font.setItalic(slant == Slant::Italic);
    return font;
}

// The desktop's window text: no colour of the control's own, so it inherits the window's
// palette and follows a change of the desktop palette.
const QColor clWindowText;

// A width that holds the whole text: the advance, and the overhang of a slanted last letter.
int textWidth(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    if (!color.isValid())
        return;
    // A palette of this one role: every other role stays inherited.
    QPalette palette;
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QFrame* panel(QWidget* parent, const char* name, QFrame::Shadow bevel)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    if (bevel == QFrame::Plain) {
        frame->setFrameStyle(QFrame::NoFrame);
    } else {
        frame->setFrameStyle(QFrame::Panel | bevel);
        frame->setLineWidth(1);
    }
    return frame;
}

enum class Fill { Opaque, Transparent };

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QFont& font,
              const QColor& color, Fill fill)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    setTextColor(label, color);
    label->setAutoFillBackground(fill == Fill::Opaque);
    return label;
}

DataLabel* dataLabel(QWidget* parent, const char* name, CatalogTable& table, CatalogColumn column,
                     const QFont& font, const QColor& color)
{
    auto* label = new DataLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setField(&table, column);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& box)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QLatin1String(name));
    check->setGeometry(box);
    check->setChecked(true); // stored state: loading it raises no click
    return check;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& box)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(QLatin1String(name));
    push->setGeometry(box);
    push->setAutoDefault(false);
    return push;
}

// The pictures exist for device pixel ratios 1 and 2; a screen of a higher ratio than 1 gets
// the larger one, which is drawn to size rather than enlarged.
bool sharpPictures(qreal devicePixelRatio)
{
    return devicePixelRatio > 1.0;
}

QPixmap banner(qreal devicePixelRatio)
{
    if (!sharpPictures(devicePixelRatio))
        return QPixmap(QStringLiteral(":/images/banner.bmp"));
    QPixmap twice(QStringLiteral(":/images/banner@2x.bmp"));
    twice.setDevicePixelRatio(2.0);
    return twice;
}

QIcon discIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/icon.ico"));
    icon.addFile(QStringLiteral(":/images/icon@2x.ico"));
    return icon;
}

const QColor clBlack(0x00, 0x00, 0x00);
const QColor clWhite(0xff, 0xff, 0xff);
const QColor clYellow(0xff, 0xff, 0x00);
const QColor clRed(0xff, 0x00, 0x00);
const QColor clBlue(0x00, 0x00, 0xff);
const QColor clPurple(0x80, 0x00, 0x80);

} // namespace

TForm1::TForm1(const Environment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltrana"));
    setWindowIcon(discIcon());
    setFixedSize(576, 364);

    // The window colour is the desktop's button face.
    followDesktopColors();
    setAutoFillBackground(true);
    // The window font is what tabs, check boxes and buttons use. It is Arial (Liberation Sans)
    // rather than the desktop's sans serif: with DejaVu Sans at 11 px the five compact tabs
    // need two rows in the 318 px tab control, which pushes the list down and shrinks its rows.
    // Liberation Sans keeps the tabs on one row and the rows at 294 x 42.
    setFont(arial(11));

    // Children are created in drawing order: a later sibling lies on top.
    buildBanner();
    buildDetailPanel();
    buildBrowser();

    // The Tab key visits these and nothing else, and from the last back to the first.
    setTabOrder(Suchenb, Endeb);
    setTabOrder(Endeb, TabControl1);
    setTabOrder(TabControl1, DBCtrlGrid1);
    setTabOrder(DBCtrlGrid1, CB_DOS);
    setTabOrder(CB_DOS, CB_WIN);
    setTabOrder(CB_WIN, CB_WIN95);
    Suchenb->setFocus(Qt::OtherFocusReason);

    bindEvents();
    buildDiscContentMenu();
}

TForm1::~TForm1() = default;

void TForm1::buildBanner()
{
    Panel2 = panel(this, "Panel2", QFrame::Raised);
    Panel2->setGeometry(0, 0, 576, 49);

    // Drawn unscaled from its top-left corner; the panel shows as much of it as fits.
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(banner(devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setGeometry(1, 1, 574, 47);
    Image1->setAccessibleName(QStringLiteral("Veltrana"));

    const QFont title = arial(48, Weight::Bold, Slant::Italic);
    const QString veltrana = QStringLiteral("Veltrana");
    const int titleWidth = textWidth(title, veltrana);
    // The black copy lies three pixels to the right, under the yellow one, as its shadow.
    Label3 = label(Panel2, "Label3", veltrana, title, clBlack, Fill::Transparent);
    Label3->setGeometry(101, -6, titleWidth, 55);
    Label4 = label(Panel2, "Label4", veltrana, title, clYellow, Fill::Transparent);
    Label4->setGeometry(98, -6, titleWidth, 55);

    const QFont bits = arial(27, Weight::Bold, Slant::Italic);
    const QString bitsText = QStringLiteral("32 Bit");
    const int bitsWidth = textWidth(bits, bitsText);
    L32 = label(Panel2, "L32", bitsText, bits, clWindowText, Fill::Transparent);
    L32->setGeometry(456, 0, bitsWidth, 32);
    Label2 = label(Panel2, "Label2", bitsText, bits, clRed, Fill::Transparent);
    Label2->setGeometry(454, 0, bitsWidth, 32);
}

void TForm1::buildDetailPanel()
{
    const QColor windowText = clWindowText;

    Panel3 = panel(this, "Panel3", QFrame::Raised);
    Panel3->setGeometry(320, 49, 256, 315);

    // Written by Table1AfterScroll as soon as the table opens.
    SYSTEM = label(Panel3, "SYSTEM", QStringLiteral("SYSTEM"), arial(16, Weight::Bold), windowText,
                   Fill::Opaque);
    SYSTEM->setGeometry(8, 8, 89, 25);

    TextNAME2 = dataLabel(Panel3, "TextNAME2", Table1, CatalogColumn::Name, arial(21, Weight::Bold),
                          clPurple);
    TextNAME2->setAlignment(Qt::AlignHCenter);
    TextNAME2->setBackground(DataLabel::Background::Transparent);
    TextNAME2->setGeometry(0, 32, 257, 25);

    TextBESCHR = dataLabel(Panel3, "TextBESCHR", Table1, CatalogColumn::Beschr,
                           arial(16, Weight::Bold), windowText);
    TextBESCHR->setWrapping(DataLabel::Wrapping::WordBoundaries);
    TextBESCHR->setGeometry(8, 64, 241, 193);

    const QFont ausgabe = arial(16, Weight::Bold);
    const QString ausgabeText = QStringLiteral("Ausgabe:");
    Label1 = label(Panel3, "Label1", ausgabeText, ausgabe, clBlue, Fill::Opaque);
    Label1->setGeometry(8, 264, textWidth(ausgabe, ausgabeText), 19);

    TextDATUM = dataLabel(Panel3, "TextDATUM", Table1, CatalogColumn::Verz, arial(16), windowText);
    TextDATUM->setGeometry(8, 288, 121, 25);

    Suchenb = button(Panel3, "Suchenb", QStringLiteral("Suchen"), QRect(127, 270, 57, 38));
    Endeb = button(Panel3, "Endeb", QStringLiteral("Ende"), QRect(191, 270, 57, 38));
}

void TForm1::buildBrowser()
{
    const QColor windowText = clWindowText;

    Panel5 = panel(this, "Panel5", QFrame::Raised);
    Panel5->setGeometry(0, 49, 320, 315);

    TabControl1 = new MultiRowTabControl(Panel5);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setGeometry(1, 1, 318, 313);
    TabControl1->setTabs({QStringLiteral("Anwendungen"), QStringLiteral("Spiele"),
                          QStringLiteral("Viren-Utilties"), QStringLiteral("Top 10"),
                          QStringLiteral("Sonstiges")});
    TabControl1->setCurrentIndex(0);

    // The check-box strip across the top of the tab control's display area, the list below it
    // in the rest; the display area moves down when the tabs wrap into more rows.
    auto* display = new QVBoxLayout(TabControl1);
    display->setContentsMargins(0, 0, 0, 0);
    display->setSpacing(0);

    Panel1 = panel(TabControl1, "Panel1", QFrame::Plain);
    Panel1->setFixedHeight(33);
    CB_DOS = checkBox(Panel1, "CB_DOS", QStringLiteral("DOS"), QRect(16, 8, 73, 17));
    CB_WIN = checkBox(Panel1, "CB_WIN", QStringLiteral("Windows"), QRect(116, 8, 73, 17));
    CB_WIN95 = checkBox(Panel1, "CB_WIN95", QStringLiteral("Win 95/98"), QRect(216, 8, 73, 17));
    display->addWidget(Panel1);

    DBCtrlGrid1 = new CatalogList(TabControl1);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setColor(clWhite);
    // The selected row keeps following the desktop's tooltip colour (no colour of its own).
    display->addWidget(DBCtrlGrid1, 1);
    display->activate();

    RowPanel* row = DBCtrlGrid1->panel();
    TextNAME = dataLabel(row, "TextNAME", Table1, CatalogColumn::Name, arial(16, Weight::Bold),
                         windowText);
    TextNAME->setGeometry(7, 3, 234, 21);
    TextVERSION =
        dataLabel(row, "TextVERSION", Table1, CatalogColumn::Version, arial(16), windowText);
    TextVERSION->setGeometry(240, 3, 49, 21);
    TextAUTOR = dataLabel(row, "TextAUTOR", Table1, CatalogColumn::Autor, arial(16), windowText);
    TextAUTOR->setGeometry(7, 23, 282, 18);
    DBCtrlGrid1->setTable(&Table1);
}

void TForm1::bindEvents()
{
    // Handlers run guarded: an exception goes to the default exception box, not into Qt.
    const auto filterChange = [this] { ExceptionBox::guard([this] { FilterChange(); }); };
    connect(TabControl1, &MultiRowTabControl::tabActivated, this, filterChange);
    connect(CB_DOS, &QCheckBox::clicked, this, filterChange);
    connect(CB_WIN, &QCheckBox::clicked, this, filterChange);
    connect(CB_WIN95, &QCheckBox::clicked, this, filterChange);
    connect(Suchenb, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { SuchenbClick(); }); });
    connect(Endeb, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { EndebClick(); }); });
    connect(&Table1, &CatalogTable::afterScroll, this,
            [this] { ExceptionBox::guard([this] { Table1AfterScroll(); }); });
}

void TForm1::FormCreate()
{
    const CatalogStartup::Result result = CatalogStartup(m_environment).open(Table1);
    m_loadFailed = result.loadFailed;
    m_discDriveLetter = result.driveLetter;
}

void TForm1::Table1AfterScroll()
{
    QString name;
    try {
        switch (Table1SYSTEM.asInteger()) {
        case 1:
            name = QStringLiteral("Dos");
            break;
        case 2:
            name = QStringLiteral("Win 3.1");
            break;
        case 3:
            name = QStringLiteral("Win 95");
            break;
        default:
            break;
        }
    } catch (...) {
        // A field that cannot be read has no platform name; nothing is reported.
        name.clear();
    }
    SYSTEM->setText(name);
}

void TForm1::FilterChange()
{
    FilterState state;
    state.dosChecked = CB_DOS->isChecked();
    state.winChecked = CB_WIN->isChecked();
    state.win95Checked = CB_WIN95->isChecked();
    state.tabIndex = TabControl1->currentIndex();
    Table1.setFilter(buildFilterText(state));
}

void TForm1::FormShow()
{
    if (m_loadFailed)
        close();
}

void TForm1::EndebClick()
{
    close();
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!m_placed && !event->spontaneous()) {
        // Centred on the screen's work area when first shown.
        m_placed = true;
        centreOnWorkArea(*this);
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ExceptionBox::guard([this] { FormShow(); });
}

void TForm1::followDesktopColors()
{
    // Only the window colour is set; every other role is inherited, so the desktop's colours
    // reach the controls that have none of their own.
    QPalette windowPalette;
    windowPalette.setColor(QPalette::Window, QApplication::palette(this).color(QPalette::Button));
    setPalette(windowPalette);
}

void TForm1::changeEvent(QEvent* event)
{
    // A new desktop palette resolves into this one; the button face then has to be copied
    // into the window colour again. Setting the same palette again changes nothing.
    if (event->type() == QEvent::PaletteChange)
        followDesktopColors();
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program; the window stays as it is until the event
    // loop takes the end request and the windows are destroyed.
    ApplicationShell::requestEnd();
    event->ignore();
}

// ---- Search by name ----

namespace {

// Input to the list is off for the length of a whole-catalog search, and filtering is off for
// a part of it. Both come back on every way out: an error of the table in the middle of the
// search still reaches the exception box, but must not leave the list dead for the rest of
// the run or the main window showing the unfiltered catalog under a tab.
class WholeCatalogSearch
{
public:
    WholeCatalogSearch(QWidget& list, CatalogTable& table)
        : m_list(list)
        , m_table(table)
        , m_listHadFocus(list.window()->focusWidget() == &list)
    {
        // A disabled list hands the focus on to the next control; it gets it back below.
        m_list.setEnabled(false);
    }
    ~WholeCatalogSearch()
    {
        if (!m_table.isFiltered()) {
            try {
                m_table.setFiltered(true);
            } catch (...) {
                // Only reached on the way out of an error, which is the one reported.
            }
        }
        m_list.setEnabled(true);
        if (m_listHadFocus)
            m_list.setFocus(Qt::OtherFocusReason);
    }
    WholeCatalogSearch(const WholeCatalogSearch&) = delete;
    WholeCatalogSearch& operator=(const WholeCatalogSearch&) = delete;

private:
    QWidget& m_list;
    CatalogTable& m_table;
    bool m_listHadFocus;
};

} // namespace

TSuchen* TForm1::searchDialog() const
{
    return m_searchDialog;
}

void TForm1::setSearchDialog(TSuchen* dialog)
{
    m_searchDialog = dialog;
}

void TForm1::SuchenbClick()
{
    if (!m_searchDialog)
        return;
    // Showing a shown dialog does nothing; either way it comes to the front with the input.
    m_searchDialog->show();
    m_searchDialog->raise();
    m_searchDialog->activateWindow();
}

void TForm1::FindIt(const QString& text, FindOptions options)
{
    const QString field = QStringLiteral("NAME");
    CatalogTable::LocateOptions locateOptions;
    if (options.testFlag(FindOption::PartialKey))
        locateOptions |= CatalogTable::LocateOption::PartialKey;
    if (options.testFlag(FindOption::IgnoreCase))
        locateOptions |= CatalogTable::LocateOption::CaseInsensitive;

    if (!options.testFlag(FindOption::WholeCatalog)) {
        Table1.locate(field, text, locateOptions);
        return;
    }

    // The list goes on showing every move; it only takes no input until the search is done.
    const WholeCatalogSearch search(*DBCtrlGrid1, Table1);
    Table1.setFiltered(false);
    const bool found = Table1.locate(field, text, locateOptions);
    if (found) {
        // A category that no tab shows keeps the selected tab, and the entry is looked for
        // again within its view.
        if (const std::optional<int> tab = tabOfCategory(Table1TYP.asInteger()))
            TabControl1->setCurrentIndex(*tab);
        // Selecting a tab from code is silent; with filtering off the new text is only stored.
        FilterChange();
    }
    Table1.setFiltered(true);
    // Found again when the platform boxes let it through; else the view's first entry stays.
    if (found)
        Table1.locate(field, text, locateOptions);
}

// ---- Disc content: the selected entry's screenshot, description text and installer ----

void TForm1::buildDiscContentMenu()
{
    // The window's layout binds these operations to no control; the list's context menu is
    // how a user reaches them. They run once the menu has closed, from the event loop, as a
    // control's click would run them.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addItem = [this](const char* name, const QString& caption,
                                void (TForm1::*handler)()) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(
            action, &QAction::triggered, this,
            [this, handler] { ExceptionBox::guard([this, handler] { (this->*handler)(); }); },
            Qt::QueuedConnection);
    };
    addItem("Bild", QStringLiteral("&Bild anzeigen"), &TForm1::BildClick);
    addItem("Text", QStringLiteral("&Text lesen"), &TForm1::TextClick);
    addItem("Installieren1", QStringLiteral("&Installieren"), &TForm1::Installieren1Click);
    DBCtrlGrid1->setContextMenu(PopupMenu1);
}

void TForm1::setBildanzeige(TBildanzeige* window)
{
    m_bildanzeige = window;
}

void TForm1::BildClick()
{
    if (!m_bildanzeige)
        return;
    const QString path = DiscPath::screenshot(m_discDriveLetter, Table1VERZ.asString());
    const QString hostPath = m_environment.disc.hostPath(path);
    // A picture that leads out of the disc reads as a missing one, named where the user
    // would look for it.
    if (hostPath.isEmpty()) {
        const QString named = m_environment.disc.nominalHostPath(path);
        throw FileOpenError(named.isEmpty() ? path : named);
    }
    // Loading throws before anything of the window has changed.
    const GifPicture picture = GifPicture::load(hostPath);
    TBildanzeige& window = *m_bildanzeige;
    if (picture.animation().isEmpty())
        window.Bildfenster->setPicture(picture.image());
    else
        window.Bildfenster->setAnimatedPicture(picture.image(), picture.animation());
    window.resize(picture.size().width(), window.height());
    window.resize(window.width(), picture.size().height());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint place = ScreenCentring::topLeft(window.size(), primary ? primary->size() : QSize(),
                                                 ScreenCentring::Overhang::BothEdges);
    window.move(place.x(), window.y());
    window.move(window.x(), place.y());
    ApplicationShell::execModal(window, QDialog::Rejected);
}

void TForm1::TextClick()
{
    DiscPrograms(m_environment.disc, m_environment.programStarter, m_environment.currentDirectory)
        .openDescription(Table1VERZ.asString());
}

void TForm1::Installieren1Click()
{
    try {
        DiscPrograms(m_environment.disc, m_environment.programStarter,
                     m_environment.currentDirectory)
            .startInstaller(Table1PFAD.asString());
    } catch (...) {
        MessageDialog::showError(CatalogStartup::notFoundNotice(), MessageDialog::Buttons::Ok);
    }
}

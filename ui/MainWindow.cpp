#include "ui/MainWindow.h"

#include "catalog/CatalogError.h"
#include "catalog/Category.h"
#include "catalog/FilterBuilder.h"
#include "catalog/Platform.h"
#include "catalog/WholeCatalogSearch.h"
#include "ui/ApplicationShell.h"
#include "ui/ButtonFaceBackground.h"
#include "ui/CatalogStartup.h"
#include "ui/ExceptionBox.h"
#include "ui/FirstShowCentring.h"
#include "ui/PlacedControl.h"
#include "ui/SearchDialog.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/MultiRowTabControl.h"
#include "ui/widgets/RowPanel.h"
#include "ui/widgets/SixteenColourBitmap.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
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
const QColor inheritedTextColor;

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

// The pictures exist for device pixel ratios 1 and 2; a screen of a higher ratio than 1 gets
// the larger one, which is drawn to size rather than enlarged.
bool sharpPictures(qreal devicePixelRatio)
{
    return devicePixelRatio > 1.0;
}

// One of the window's pictures, through Qt's readers only if the file is not what it was made
// as.
QPixmap windowPicture(const QString& resource, QImage (*decode)(QByteArrayView))
{
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly)) {
        const QImage image = decode(file.readAll());
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return QPixmap(resource);
}

QPixmap banner(qreal devicePixelRatio)
{
    if (!sharpPictures(devicePixelRatio))
        return windowPicture(QStringLiteral(":/images/banner.bmp"), SixteenColourBitmap::fromBmp);
    QPixmap twice =
        windowPicture(QStringLiteral(":/images/banner@2x.bmp"), SixteenColourBitmap::fromBmp);
    twice.setDevicePixelRatio(2.0);
    return twice;
}

QIcon discIcon()
{
    QIcon icon;
    icon.addPixmap(
        windowPicture(QStringLiteral(":/images/icon.ico"), SixteenColourBitmap::fromIco));
    icon.addPixmap(
        windowPicture(QStringLiteral(":/images/icon@2x.ico"), SixteenColourBitmap::fromIco));
    return icon;
}

// The fixed colours of the window's texts and list, named by what they colour.
const QColor titleColor(0xff, 0xff, 0x00);
const QColor titleShadowColor(0x00, 0x00, 0x00);
const QColor editionColor(0xff, 0x00, 0x00);
const QColor detailNameColor(0x80, 0x00, 0x80);
const QColor folderCaptionColor(0x00, 0x00, 0xff);
const QColor listColor(0xff, 0xff, 0xff);

} // namespace

MainWindow::MainWindow(const Environment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , m_environment(environment)
    , m_discContent(environment, m_table)
{
    m_discContent.setParentWindow(this);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltrana"));
    setWindowIcon(discIcon());
    setFixedSize(576, 364);

    // The window colour is the desktop's button face.
    new ButtonFaceBackground(*this);
    // Centred on the primary screen when first shown.
    new FirstShowCentring(*this, ScreenCentring::Overhang::BothEdges);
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
    setTabOrder(m_searchButton, m_endButton);
    setTabOrder(m_endButton, m_categoryTabs);
    setTabOrder(m_categoryTabs, m_list);
    setTabOrder(m_list, m_dosBox);
    setTabOrder(m_dosBox, m_windowsBox);
    setTabOrder(m_windowsBox, m_win95Box);
    m_searchButton->setFocus(Qt::OtherFocusReason);

    bindEvents();
    buildDiscContentMenu();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildBanner()
{
    m_bannerPanel = panel(this, "Panel2", QFrame::Raised);
    m_bannerPanel->setGeometry(0, 0, 576, 49);

    // Drawn unscaled from its top-left corner; the panel shows as much of it as fits.
    m_banner = new QLabel(m_bannerPanel);
    m_banner->setObjectName(QStringLiteral("Image1"));
    m_banner->setPixmap(banner(devicePixelRatioF()));
    m_banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_banner->setGeometry(1, 1, 574, 47);
    m_banner->setAccessibleName(QStringLiteral("Veltrana"));

    const QFont title = arial(48, Weight::Bold, Slant::Italic);
    const QString veltrana = QStringLiteral("Veltrana");
    const int titleWidth = textWidth(title, veltrana);
    // The black copy lies three pixels to the right, under the yellow one, as its shadow.
    m_titleShadow =
        label(m_bannerPanel, "Label3", veltrana, title, titleShadowColor, Fill::Transparent);
    m_titleShadow->setGeometry(101, -6, titleWidth, 55);
    m_title = label(m_bannerPanel, "Label4", veltrana, title, titleColor, Fill::Transparent);
    m_title->setGeometry(98, -6, titleWidth, 55);

    const QFont bits = arial(27, Weight::Bold, Slant::Italic);
    const QString bitsText = QStringLiteral("32 Bit");
    const int bitsWidth = textWidth(bits, bitsText);
    m_editionShadow =
        label(m_bannerPanel, "L32", bitsText, bits, inheritedTextColor, Fill::Transparent);
    m_editionShadow->setGeometry(456, 0, bitsWidth, 32);
    m_edition = label(m_bannerPanel, "Label2", bitsText, bits, editionColor, Fill::Transparent);
    m_edition->setGeometry(454, 0, bitsWidth, 32);
}

void MainWindow::buildDetailPanel()
{
    const QColor windowText = inheritedTextColor;

    m_detailPanel = panel(this, "Panel3", QFrame::Raised);
    m_detailPanel->setGeometry(320, 49, 256, 315);

    // Written by showPlatformName as soon as the table opens.
    m_platformName = label(m_detailPanel, "SYSTEM", QStringLiteral("SYSTEM"),
                           arial(16, Weight::Bold), windowText, Fill::Opaque);
    m_platformName->setGeometry(8, 8, 89, 25);

    m_detailName = dataLabel(m_detailPanel, "TextNAME2", m_table, CatalogColumn::Name,
                             arial(21, Weight::Bold), detailNameColor);
    m_detailName->setAlignment(Qt::AlignHCenter);
    m_detailName->setBackground(DataLabel::Background::Transparent);
    m_detailName->setGeometry(0, 32, 257, 25);

    m_description = dataLabel(m_detailPanel, "TextBESCHR", m_table, CatalogColumn::Beschr,
                              arial(16, Weight::Bold), windowText);
    m_description->setWrapping(DataLabel::Wrapping::WordBoundaries);
    m_description->setGeometry(8, 64, 241, 193);

    const QFont ausgabe = arial(16, Weight::Bold);
    const QString ausgabeText = tr("Ausgabe:");
    m_folderCaption =
        label(m_detailPanel, "Label1", ausgabeText, ausgabe, folderCaptionColor, Fill::Opaque);
    m_folderCaption->setGeometry(8, 264, textWidth(ausgabe, ausgabeText), 19);

    m_folderName =
        dataLabel(m_detailPanel, "TextDATUM", m_table, CatalogColumn::Verz, arial(16), windowText);
    m_folderName->setGeometry(8, 288, 121, 25);

    m_searchButton =
        PlacedControl::pushButton(m_detailPanel, "Suchenb", tr("Suchen"), QRect(127, 270, 57, 38),
                                  PlacedControl::AutoDefault::Off);
    m_endButton =
        PlacedControl::pushButton(m_detailPanel, "Endeb", tr("Ende"), QRect(191, 270, 57, 38),
                                  PlacedControl::AutoDefault::Off);
}

void MainWindow::buildBrowser()
{
    const QColor windowText = inheritedTextColor;

    m_browserPanel = panel(this, "Panel5", QFrame::Raised);
    m_browserPanel->setGeometry(0, 49, 320, 315);

    m_categoryTabs = new MultiRowTabControl(m_browserPanel);
    m_categoryTabs->setObjectName(QStringLiteral("TabControl1"));
    m_categoryTabs->setGeometry(1, 1, 318, 313);
    m_categoryTabs->setTabs(
        {tr("Anwendungen"), tr("Spiele"), tr("Viren-Utilties"), tr("Top 10"), tr("Sonstiges")});
    m_categoryTabs->setCurrentIndex(0);

    // The check-box strip across the top of the tab control's display area, the list below it
    // in the rest; the display area moves down when the tabs wrap into more rows.
    auto* display = new QVBoxLayout(m_categoryTabs);
    display->setContentsMargins(0, 0, 0, 0);
    display->setSpacing(0);

    m_platformStrip = panel(m_categoryTabs, "Panel1", QFrame::Plain);
    m_platformStrip->setFixedHeight(33);
    m_dosBox = PlacedControl::checkBox(m_platformStrip, "CB_DOS", QStringLiteral("DOS"),
                                       QRect(16, 8, 73, 17), Qt::Checked);
    m_windowsBox = PlacedControl::checkBox(m_platformStrip, "CB_WIN", QStringLiteral("Windows"),
                                           QRect(116, 8, 73, 17), Qt::Checked);
    m_win95Box = PlacedControl::checkBox(m_platformStrip, "CB_WIN95", QStringLiteral("Win 95/98"),
                                         QRect(216, 8, 73, 17), Qt::Checked);
    display->addWidget(m_platformStrip);

    m_list = new CatalogList(m_categoryTabs);
    m_list->setObjectName(QStringLiteral("DBCtrlGrid1"));
    m_list->setColor(listColor);
    // The selected row keeps following the desktop's tooltip colour (no colour of its own).
    display->addWidget(m_list, 1);
    display->activate();

    RowPanel* row = m_list->panel();
    m_rowName = dataLabel(row, "TextNAME", m_table, CatalogColumn::Name, arial(16, Weight::Bold),
                          windowText);
    m_rowName->setGeometry(7, 3, 234, 21);
    m_rowVersion =
        dataLabel(row, "TextVERSION", m_table, CatalogColumn::Version, arial(16), windowText);
    m_rowVersion->setGeometry(240, 3, 49, 21);
    m_rowAuthor = dataLabel(row, "TextAUTOR", m_table, CatalogColumn::Autor, arial(16), windowText);
    m_rowAuthor->setGeometry(7, 23, 282, 18);
    m_list->setTable(&m_table);
}

void MainWindow::bindEvents()
{
    // Handlers run guarded: an exception goes to the default exception box, not into Qt.
    const auto applyFilterGuarded = [this] { ExceptionBox::guard([this] { applyFilter(); }); };
    connect(m_categoryTabs, &MultiRowTabControl::tabActivated, this, applyFilterGuarded);
    connect(m_dosBox, &QCheckBox::clicked, this, applyFilterGuarded);
    connect(m_windowsBox, &QCheckBox::clicked, this, applyFilterGuarded);
    connect(m_win95Box, &QCheckBox::clicked, this, applyFilterGuarded);
    connect(m_searchButton, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { showSearchDialog(); }); });
    connect(m_endButton, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { requestEnd(); }); });
    connect(&m_table, &CatalogTable::afterScroll, this,
            [this] { ExceptionBox::guard([this] { showPlatformName(); }); });
}

void MainWindow::openCatalog()
{
    const CatalogStartup::Result result = CatalogStartup(m_environment).open(m_table);
    m_loadFailed = result.loadFailed;
    m_discContent.setDriveLetter(result.driveLetter);
}

void MainWindow::showPlatformName()
{
    QString name;
    try {
        if (const std::optional<Platform> platform = platformOf(m_platformCode.asInteger())) {
            switch (*platform) {
            case Platform::Dos:
                name = QStringLiteral("Dos");
                break;
            case Platform::Windows31:
                name = QStringLiteral("Win 3.1");
                break;
            case Platform::Windows95:
                name = QStringLiteral("Win 95");
                break;
            }
        }
    } catch (...) {
        // A field that cannot be read has no platform name; nothing is reported.
        name.clear();
    }
    m_platformName->setText(name);
}

void MainWindow::applyFilter()
{
    FilterState state;
    state.dosChecked = m_dosBox->isChecked();
    state.winChecked = m_windowsBox->isChecked();
    state.win95Checked = m_win95Box->isChecked();
    state.tabIndex = m_categoryTabs->currentIndex();
    m_table.setFilter(buildFilterText(state));
}

void MainWindow::closeIfLoadFailed()
{
    if (m_loadFailed)
        close();
}

void MainWindow::requestEnd()
{
    close();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ExceptionBox::guard([this] { closeIfLoadFailed(); });
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_drawn) {
        // The rest of a large catalog is read once the window is on the screen: reading it
        // meanwhile would slow down the first drawing.
        m_drawn = true;
        QMetaObject::invokeMethod(
            this, [this] { m_table.startReadingRecords(); }, Qt::QueuedConnection);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeAction == CloseAction::CloseWindow) {
        QWidget::closeEvent(event);
        Q_EMIT closed();
        return;
    }
    // Closing the main window ends the program; the window stays as it is until the event
    // loop takes the end request and the windows are destroyed.
    ApplicationShell::requestEnd();
    event->ignore();
}

// ---- Search by name ----

namespace {

// Input to the list is off for the length of a whole-catalog search: the list goes on
// showing every move, it only takes no input until the search is done. It comes back on
// every way out, also when an error of the table ends the search.
class ListInputPaused
{
public:
    explicit ListInputPaused(QWidget& list)
        : m_list(list)
        , m_listHadFocus(list.window()->focusWidget() == &list)
    {
        // A disabled list hands the focus on to the next control; it gets it back below.
        m_list.setEnabled(false);
    }
    ~ListInputPaused()
    {
        m_list.setEnabled(true);
        if (m_listHadFocus)
            m_list.setFocus(Qt::OtherFocusReason);
    }
    ListInputPaused(const ListInputPaused&) = delete;
    ListInputPaused& operator=(const ListInputPaused&) = delete;

private:
    QWidget& m_list;
    bool m_listHadFocus;
};

} // namespace

SearchDialog* MainWindow::searchDialog() const
{
    return m_searchDialog;
}

void MainWindow::setSearchDialog(SearchDialog* dialog)
{
    if (m_searchDialog)
        disconnect(m_searchDialog, nullptr, this, nullptr);
    m_searchDialog = dialog;
    if (dialog)
        connect(dialog, &SearchDialog::findRequested, this, &MainWindow::find);
}

void MainWindow::showSearchDialog()
{
    if (!m_searchDialog)
        return;
    // Showing a shown dialog does nothing; either way it comes to the front with the input.
    m_searchDialog->show();
    m_searchDialog->raise();
    m_searchDialog->activateWindow();
}

void MainWindow::find(const QString& text, FindOptions options)
{
    CatalogTable::LocateOptions locateOptions;
    if (options.testFlag(FindOption::PartialKey))
        locateOptions |= CatalogTable::LocateOption::PartialKey;
    if (options.testFlag(FindOption::IgnoreCase))
        locateOptions |= CatalogTable::LocateOption::CaseInsensitive;

    if (!options.testFlag(FindOption::WholeCatalog)) {
        m_table.locate(CatalogColumn::Name, text, locateOptions);
        return;
    }

    const ListInputPaused paused(*m_list);
    searchWholeCatalog(m_table, CatalogColumn::Name, text, locateOptions, [this] {
        // A category that no tab shows keeps the selected tab, and the entry is looked for
        // again within its view. Selecting a tab from code is silent, so the filter text is
        // set here.
        if (const std::optional<Category> category = categoryOf(m_category.asInteger()))
            m_categoryTabs->setCurrentIndex(tabOfCategory(*category));
        applyFilter();
    });
}

bool MainWindow::showEntry(int record, const QString& name)
{
    if (!m_table.isActive())
        return false;
    return showRecordOfWholeCatalog(m_table, record, name, [this] {
        if (const std::optional<Category> category = categoryOf(m_category.asInteger()))
            m_categoryTabs->setCurrentIndex(tabOfCategory(*category));
        // Unlike the search by name, which looks within the platforms chosen, the entry was
        // chosen by itself: its platform's box is ticked so that its view holds it.
        if (const std::optional<Platform> platform = platformOf(m_platformCode.asInteger())) {
            QCheckBox* box = *platform == Platform::Dos         ? m_dosBox
                             : *platform == Platform::Windows31 ? m_windowsBox
                                                                : m_win95Box;
            box->setChecked(true);
        }
        applyFilter();
    });
}

// ---- Disc content: the selected entry's screenshot, description text and installer ----

void MainWindow::buildDiscContentMenu()
{
    // The window's layout binds these operations to no control; the list's context menu is
    // how a user reaches them. They run once the menu has closed, from the event loop, as a
    // control's click would run them.
    m_entryMenu = new QMenu(this);
    m_entryMenu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addItem = [this](const char* name, const QString& caption,
                                void (MainWindow::*handler)()) {
        QAction* action = m_entryMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(
            action, &QAction::triggered, this,
            [this, handler] { ExceptionBox::guard([this, handler] { (this->*handler)(); }); },
            Qt::QueuedConnection);
    };
    addItem("Bild", tr("&Bild anzeigen"), &MainWindow::showScreenshot);
    addItem("Text", tr("&Text lesen"), &MainWindow::openDescription);
    addItem("Installieren1", tr("&Installieren"), &MainWindow::startInstaller);
    // A greyed-out item says in its tool tip what is missing.
    m_entryMenu->setToolTipsVisible(true);
    connect(m_entryMenu, &QMenu::aboutToShow, this, &MainWindow::updateDiscContentMenu);
    m_list->setContextMenu(m_entryMenu);
}

void MainWindow::updateDiscContentMenu()
{
    const auto setItem = [this](const char* name, const EntryFiles::File& file,
                                const QString& missing) {
        auto* action = m_entryMenu->findChild<QAction*>(QLatin1String(name));
        action->setEnabled(file.exists);
        action->setToolTip(file.exists ? QString() : missing);
    };
    try {
        const EntryFiles files = m_discContent.entryFiles();
        const EntryFiles::File screenshot = files.screenshot();
        const EntryFiles::File description = files.description();
        const EntryFiles::File installer = files.installer();
        setItem("Bild", screenshot, tr("Kein Bild auf der CD: %1").arg(screenshot.named));
        setItem(
            "Text", description,
            tr("Keine Beschreibung auf der CD: %1 (.txt, .hlp oder .wri)").arg(description.named));
        setItem("Installieren1", installer,
                tr("Kein Installationsprogramm auf der CD: %1").arg(installer.named));
    } catch (const CatalogError&) {
        // A record that cannot be read: the items stay usable and report it when chosen.
        for (const char* name : {"Bild", "Text", "Installieren1"})
            setItem(name, {true, {}}, {});
    }
}

void MainWindow::showScreenshot()
{
    m_discContent.showScreenshot();
}

void MainWindow::openDescription()
{
    m_discContent.openDescription();
}

void MainWindow::startInstaller()
{
    m_discContent.startInstaller();
}

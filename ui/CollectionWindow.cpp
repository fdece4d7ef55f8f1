/*
 * Builds the search window and keeps its list in step with its controls. A change of text, box or
 * category runs search(), which copies the controls into m_query, lists the first page at once and
 * leaves the count to a timer that asks with the same m_query. Keys typed in the search line reach
 * the list through an event filter, and a chosen hit leaves as a signal. Indexing is only
 * displayed here: the run itself is asked for by a signal and reported back through
 * showIndexingProgress() and showIndexingEnded().
 */
#include "ui/CollectionWindow.h"

#include "ui/FirstShowCentring.h"
#include "ui/HitListModel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

CollectionWindow::CollectionWindow(CollectionIndex& index, const QString& collectionFolder,
                                   QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_hits(new HitListModel(collectionFolder, this))
{
    setObjectName(QStringLiteral("CollectionWindow"));
    setWindowTitle(tr("Veltrana – Sammlung %1").arg(QFileInfo(collectionFolder).fileName()));
    // Nothing in here may set off search(): it starts m_countTimer, which is made only afterwards.
    buildControls();
    new FirstShowCentring(*this, ScreenCentring::Overhang::FarEdgeOnly);
    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    // An interval of 0 fires once the event loop has handled what is waiting, so the new page can
    // be painted first. Starting a timer that still waits restarts it, so quick typing ends in one
    // count rather than one for each key.
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &CollectionWindow::showCount);
    search();
}

void CollectionWindow::buildControls()
{
    m_searchLine = new QLineEdit(this);
    m_searchLine->setObjectName(QStringLiteral("SearchLine"));
    m_searchLine->setPlaceholderText(tr("Name, Autor oder Beschreibung"));
    m_searchLine->setClearButtonEnabled(true);
    // Qt reads neither the placeholder nor the clear button's icon to a screen reader.
    m_searchLine->setAccessibleName(tr("Suchen"));
    // The clear button is a child that setClearButtonEnabled() creates, so this search for it has
    // to come after that call.
    const QList<QToolButton*> lineButtons = m_searchLine->findChildren<QToolButton*>();
    for (QToolButton* button : lineButtons)
        button->setAccessibleName(tr("Suchtext löschen"));
    m_searchLine->installEventFilter(this);

    // The box is checked before it is connected; the other way round, its initial state would
    // already start a search on half-built controls.
    const auto box = [this](const char* name, const QString& text) {
        auto* check = new QCheckBox(text, this);
        check->setObjectName(QLatin1String(name));
        check->setChecked(true);
        connect(check, &QCheckBox::toggled, this, &CollectionWindow::search);
        return check;
    };
    m_dos = box("DosBox", QStringLiteral("DOS"));
    m_windows = box("WindowsBox", QStringLiteral("Windows"));
    m_windows95 = box("Windows95Box", QStringLiteral("Win 95/98"));

    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("CategoryChoice"));
    m_choice->setAccessibleName(tr("Kategorie"));
    // The items must stand in the order of CollectionQuery::Choice, because readControls() casts
    // the index: "Top 10" is at index 4, as is TopTen. They are added before the connection, since
    // the first item moves the index from -1 to 0 and would start a search.
    m_choice->addItems({tr("Alle Kategorien"), QStringLiteral("Anwendungen"),
                        QStringLiteral("Spiele"), QStringLiteral("Viren-Utilties"),
                        QStringLiteral("Top 10"), QStringLiteral("Sonstiges")});
    connect(m_choice, &QComboBox::currentIndexChanged, this, &CollectionWindow::search);

    m_hitList = new QTreeView(this);
    m_hitList->setObjectName(QStringLiteral("HitList"));
    m_hitList->setAccessibleName(tr("Treffer"));
    m_hitList->setModel(m_hits);
    m_hitList->setRootIsDecorated(false);
    // Spares the view from measuring the rows one by one.
    m_hitList->setUniformRowHeights(true);
    m_hitList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_hitList->setAllColumnsShowFocus(true);
    m_hitList->header()->setStretchLastSection(true);
    // Room for the names, which are what is read first; the disc's path takes the rest.
    const int digit = m_hitList->fontMetrics().horizontalAdvance(u'0');
    // Widths are counted in digits, so they grow with the font: at 8 pixels a digit, the name
    // column gets 26 * 8 = 208 pixels.
    for (const auto& [column, digits] : {std::pair{HitListModel::Name, 26},
                                         {HitListModel::Version, 7},
                                         {HitListModel::Author, 18},
                                         {HitListModel::Platform, 8},
                                         {HitListModel::Category, 13}})
        m_hitList->setColumnWidth(column, digit * digits);
    m_hitList->installEventFilter(this);
    connect(m_hitList, &QTreeView::activated, this, [this] { chooseCurrent(); });

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("HitCount"));

    m_indexProgress = new QProgressBar(this);
    m_indexProgress->setObjectName(QStringLiteral("IndexProgress"));
    m_indexProgress->setAccessibleName(tr("Einlesen"));
    m_indexProgress->setFormat(tr("%v von %m CDs"));
    m_indexProgress->hide();
    m_indexStatus = new QLabel(this);
    m_indexStatus->setObjectName(QStringLiteral("IndexStatus"));
    m_reindex = new QPushButton(tr("&Neu einlesen"), this);
    m_reindex->setObjectName(QStringLiteral("ReindexButton"));
    m_reindex->setToolTip(tr("Liest die CDs ein, die neu sind oder sich geändert haben"));
    connect(m_reindex, &QPushButton::clicked, this, &CollectionWindow::reindexRequested);

    connect(m_searchLine, &QLineEdit::textChanged, this, &CollectionWindow::search);

    auto* choices = new QHBoxLayout;
    choices->addWidget(m_dos);
    choices->addWidget(m_windows);
    choices->addWidget(m_windows95);
    choices->addStretch();
    choices->addWidget(m_choice);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_searchLine);
    layout->addLayout(choices);
    layout->addWidget(m_hitList, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(m_count, 1);
    status->addWidget(m_indexStatus);
    status->addWidget(m_indexProgress);
    status->addWidget(m_reindex);
    layout->addLayout(status);
    resize(760, 480);
}

// Leaves a snapshot in m_query, which showCount() and query() use later without looking at the
// controls again.
void CollectionWindow::readControls()
{
    m_query.text = m_searchLine->text();
    m_query.dos = m_dos->isChecked();
    m_query.windows = m_windows->isChecked();
    m_query.windows95 = m_windows95->isChecked();
    m_query.choice = static_cast<CollectionQuery::Choice>(m_choice->currentIndex());
}

void CollectionWindow::search()
{
    readControls();
    m_hits->setHits(m_query.firstHits(m_index, pageSize));
    // The first hit becomes the current one, so that Return in the search line has something to
    // choose at once.
    if (m_hits->rowCount() > 0)
        m_hitList->setCurrentIndex(m_hits->index(0, 0));
    m_count->setText(m_hits->rowCount() == 0 ? tr("Kein Treffer") : tr("Treffer werden gezählt …"));
    // An empty page already answers the count, so none is started for it.
    if (m_hits->rowCount() > 0)
        m_countTimer->start();
}

void CollectionWindow::refresh()
{
    search();
}

// The maximum is set before the value, because QProgressBar ignores a value beyond its range:
// going from 3 of 3 to 4 of 5, the 4 would be dropped. At least 1 is used, as a range from 0 to 0
// would show a busy bar.
void CollectionWindow::showIndexingProgress(int done, int found)
{
    m_reindex->setEnabled(false);
    m_indexStatus->hide();
    // The scan finds discs as it goes: the bar's end moves with it.
    m_indexProgress->setMaximum(std::max(found, 1));
    m_indexProgress->setValue(done);
    m_indexProgress->show();
}

// Has to follow the last progress report of a run, as the button is enabled again only here.
void CollectionWindow::showIndexingEnded(const QString& outcome, const QString& details)
{
    m_indexProgress->hide();
    m_indexStatus->setText(outcome);
    m_indexStatus->setToolTip(details);
    m_indexStatus->show();
    m_reindex->setEnabled(true);
}

// The query answers countedAtMost + 1 when there are more, so 1000 hits are still told exactly and
// 1001 means "more than". %L1 groups the digits as the locale does.
void CollectionWindow::showCount()
{
    const std::int64_t count = m_query.count(m_index, countedAtMost);
    if (count > countedAtMost)
        m_count->setText(tr("mehr als %L1 Treffer").arg(countedAtMost));
    else
        m_count->setText(count == 1 ? tr("1 Treffer") : tr("%L1 Treffer").arg(count));
}

void CollectionWindow::chooseCurrent()
{
    const QModelIndex current = m_hitList->currentIndex();
    // An empty list has no current row; Return then does nothing.
    if (current.isValid())
        Q_EMIT hitChosen(m_hits->hitAt(current.row()));
}

bool CollectionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_searchLine) {
            // The search line steers the list, so that typing and choosing need no mouse.
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
                // The list handles the key while the focus stays in the search line. Its own event
                // filter sees the key too, but lets these four pass.
                QCoreApplication::sendEvent(m_hitList, event);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                chooseCurrent();
                return true;
            }
        } else if (watched == m_hitList &&
                   (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The key is consumed here, so the view does not also emit activated() and announce
            // the hit twice.
            chooseCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The base class accepts the event first; closed() then goes out while the window object still
// exists.
void CollectionWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

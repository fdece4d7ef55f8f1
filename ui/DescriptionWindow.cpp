#include "ui/DescriptionWindow.h"

#include "catalog/LongLines.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int columns = 80;
constexpr int lines = 25;
} // namespace

DescriptionWindow::DescriptionWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Beschreibung"));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text"));
    // A text area has no caption of its own to be read by; the window's title is the entry's.
    m_text->setAccessibleName(tr("Beschreibung"));
    m_text->setReadOnly(true);
    // Read-only text takes the keyboard's selection keys too (Shift+arrows, Ctrl+A, Ctrl+C).
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Texts written for the DOS screen hold lines of up to 80 columns, which the window's width
    // keeps whole; longer lines (a paragraph on one line) wrap at its edge.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The text's menu in the program's language: Qt's own would be English, as the program
    // loads no translation of Qt.
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QWidget::customContextMenuRequested, this, &DescriptionWindow::showTextMenu);

    m_findLine = new QLineEdit(this);
    m_findLine->setObjectName(QStringLiteral("Suchen"));
    m_findLine->setPlaceholderText(tr("Suchen"));
    m_findLine->setClearButtonEnabled(true);
    // Qt reads neither the placeholder nor the clear button's icon to a screen reader.
    m_findLine->setAccessibleName(tr("Suchen"));
    const QList<QToolButton*> lineButtons = m_findLine->findChildren<QToolButton*>();
    for (QToolButton* button : lineButtons)
        button->setAccessibleName(tr("Suchtext löschen"));
    m_findLine->hide();
    m_findResult = new QLabel(this);
    m_findResult->setObjectName(QStringLiteral("Suchergebnis"));
    m_findResult->hide();
    m_openerButton = new QPushButton(tr("Mit &Standardprogramm öffnen"), this);
    m_openerButton->setObjectName(QStringLiteral("Oeffnen"));
    m_openerButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(tr("Schließen"), this);
    closeButton->setObjectName(QStringLiteral("Schliessen"));
    closeButton->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_findLine, 1);
    bottom->addWidget(m_findResult);
    bottom->addStretch();
    bottom->addWidget(m_openerButton);
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(bottom);

    connect(m_openerButton, &QPushButton::clicked, this, &DescriptionWindow::openerRequested);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, this, &DescriptionWindow::showFindLine);
    connect(m_findLine, &QLineEdit::returnPressed, this, &DescriptionWindow::findNext);
    connect(m_findLine, &QLineEdit::textEdited, m_findResult, &QLabel::hide);

    // 80 columns and 25 lines of the text, with the frame, the margins and a scroll bar.
    const QFontMetrics metrics(m_text->font());
    const int margins = 2 * (m_text->frameWidth() + int(m_text->document()->documentMargin()));
    const int width = metrics.horizontalAdvance(QString(columns, u'M')) + margins +
                      m_text->verticalScrollBar()->sizeHint().width();
    const int height = metrics.lineSpacing() * lines + margins;
    m_text->setMinimumWidth(width);
    resize(width + layout->contentsMargins().left() + layout->contentsMargins().right(),
           height + 2 * layout->spacing() + m_openerButton->sizeHint().height() +
               layout->contentsMargins().top() + layout->contentsMargins().bottom());
    m_text->setFocus();
}

void DescriptionWindow::setText(const QString& text)
{
    // Laying out one very long line would hold the window for minutes; see LongLines.
    m_text->setPlainText(LongLines::broken(text));
}

void DescriptionWindow::setNotText()
{
    m_text->setPlainText(notTextNote());
}

QString DescriptionWindow::text() const
{
    return m_text->toPlainText();
}

QString DescriptionWindow::notTextNote()
{
    return tr("Diese Datei enthält keinen lesbaren Text. Mit „Mit Standardprogramm "
              "öffnen“ lässt sie sich dem Programm übergeben, das der Desktop für "
              "ihren Typ vorsieht.");
}

bool DescriptionWindow::find(const QString& what)
{
    if (what.isEmpty())
        return false;
    if (m_text->find(what))
        return true;
    // From the top again.
    QTextCursor cursor = m_text->textCursor();
    cursor.movePosition(QTextCursor::Start);
    m_text->setTextCursor(cursor);
    return m_text->find(what);
}

void DescriptionWindow::showFindLine()
{
    m_findLine->show();
    m_findLine->setFocus();
    m_findLine->selectAll();
}

void DescriptionWindow::hideFindLine()
{
    m_findLine->hide();
    m_findResult->hide();
    m_text->setFocus();
}

void DescriptionWindow::keyPressEvent(QKeyEvent* event)
{
    // The line edit leaves Escape to its window. The first one takes back only the find line
    // the user opened, as in a browser's find bar; the next reaches QDialog and closes.
    if (event->matches(QKeySequence::Cancel) && m_findLine->hasFocus()) {
        hideFindLine();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DescriptionWindow::findNext()
{
    const bool found = find(m_findLine->text());
    m_findResult->setText(found ? QString() : tr("Nicht gefunden"));
    m_findResult->setVisible(!found);
}

void DescriptionWindow::showTextMenu(const QPoint& position)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Textmenue"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The keys are named in the label: a shortcut of the action's own would be shown in English
    // ("Ctrl+C"), and the text field takes these keys itself.
    QAction* copy = menu->addAction(tr("&Kopieren\tStrg+C"), m_text, &QPlainTextEdit::copy);
    copy->setEnabled(m_text->textCursor().hasSelection());
    menu->addSeparator();
    menu->addAction(tr("Alles &markieren\tStrg+A"), m_text, &QPlainTextEdit::selectAll);
    menu->addAction(tr("&Suchen\tStrg+F"), this, &DescriptionWindow::showFindLine);
    // The position is the text area's, as for every scroll area.
    menu->popup(m_text->viewport()->mapToGlobal(position));
}

#include "ui/SearchDialog.h"

#include "ui/ButtonFaceBackground.h"
#include "ui/ExceptionBox.h"
#include "ui/FirstShowCentring.h"
#include "ui/PlacedControl.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

SearchDialog::SearchDialog(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Suchen"));
    setWindowTitle(tr("Suchen"));
    setModal(false);
    setFixedSize(375, 99);
    // The window colour is the desktop's button face, as the main window's.
    new ButtonFaceBackground(*this);
    // Centred on the primary screen the first time it is shown.
    new FirstShowCentring(*this, ScreenCentring::Overhang::BothEdges);
    // A window takes no font from its parent window; the dialog speaks in the main window's.
    if (mainWindow)
        setFont(mainWindow->font());

    m_caption = new QLabel(tr("Suchen &nach:"), this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_caption->setGeometry(10, 16, 67, 13);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Suchtext"));
    m_text->setGeometry(80, 12, 201, 21);
    m_caption->setBuddy(m_text);

    // Enter clicks the button that has the focus, and the default button otherwise.
    m_searchButton = PlacedControl::pushButton(this, "suche", tr("&Suchen"), QRect(288, 8, 81, 23),
                                               PlacedControl::AutoDefault::On);
    m_searchButton->setDefault(true);
    m_cancelButton = PlacedControl::pushButton(
        this, "cancel", tr("Ab&brechen"), QRect(288, 40, 81, 23), PlacedControl::AutoDefault::On);

    m_wholeWord = PlacedControl::checkBox(this, "AlsWort", tr("&Als Wort"), QRect(8, 48, 97, 17),
                                          Qt::Unchecked);
    m_matchCase = PlacedControl::checkBox(this, "GrossKlein", tr("&Groß-/Kleinschreibung"),
                                          QRect(8, 72, 137, 17), Qt::Unchecked);
    m_useFilter = PlacedControl::checkBox(this, "UseFilter", tr("&Filter verwenden"),
                                          QRect(160, 72, 105, 17), Qt::Checked);

    setTabOrder(m_text, m_searchButton);
    setTabOrder(m_searchButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_wholeWord);
    setTabOrder(m_wholeWord, m_matchCase);
    setTabOrder(m_matchCase, m_useFilter);
    m_text->setFocus(Qt::OtherFocusReason);

    // The search may meet an error of the table; it goes to the default exception box.
    connect(m_searchButton, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { requestFind(); }); });
    connect(m_cancelButton, &QPushButton::clicked, this, &SearchDialog::cancel);
}

void SearchDialog::requestFind()
{
    // Each box states the opposite of what the search is asked: "Als Wort" is a whole-name match,
    // "Groß-/Kleinschreibung" makes letter case count, "Filter verwenden" keeps to the view.
    FindOptions options;
    if (!m_wholeWord->isChecked())
        options |= FindOption::PartialKey;
    if (!m_matchCase->isChecked())
        options |= FindOption::IgnoreCase;
    if (!m_useFilter->isChecked())
        options |= FindOption::WholeCatalog;
    Q_EMIT findRequested(m_text->text(), options);
}

void SearchDialog::cancel()
{
    hide();
}

void SearchDialog::selectSearchText()
{
    // Typing replaces the last search text.
    m_text->setFocus(Qt::OtherFocusReason);
    m_text->selectAll();
}

void SearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only on becoming visible: bringing a shown dialog to the front leaves the text alone.
    if (!event->spontaneous())
        selectSearchText();
}

void SearchDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc is the cancel button's click, not a bare rejection of the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "ui/such.h"

#include "ui/ExceptionBox.h"
#include "ui/Unit1.h"
#include "ui/WorkAreaCentring.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& box)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(QLatin1String(name));
    push->setGeometry(box);
    // Enter clicks the button that has the focus, and the default button otherwise.
    push->setAutoDefault(true);
    return push;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& box,
                    Qt::CheckState state)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QLatin1String(name));
    check->setGeometry(box);
    check->setCheckState(state);
    return check;
}

} // namespace

TSuchen::TSuchen(TForm1& form1)
    : QDialog(&form1, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_form1(form1)
{
    setObjectName(QStringLiteral("Suchen"));
    setWindowTitle(QStringLiteral("Suchen"));
    setModal(false);
    setFixedSize(375, 99);
    followDesktopColors();
    setAutoFillBackground(true);
    // A window takes no font from its parent window; the dialog speaks in the main window's.
    setFont(form1.font());

    Label1 = new QLabel(QStringLiteral("Suchen &nach:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(10, 16, 67, 13);

    Suchtext = new QLineEdit(this);
    Suchtext->setObjectName(QStringLiteral("Suchtext"));
    Suchtext->setGeometry(80, 12, 201, 21);
    Label1->setBuddy(Suchtext);

    suche = button(this, "suche", QStringLiteral("&Suchen"), QRect(288, 8, 81, 23));
    suche->setDefault(true);
    cancel = button(this, "cancel", QStringLiteral("Ab&brechen"), QRect(288, 40, 81, 23));

    AlsWort =
        checkBox(this, "AlsWort", QStringLiteral("&Als Wort"), QRect(8, 48, 97, 17), Qt::Unchecked);
    GrossKlein = checkBox(this, "GrossKlein", QStringLiteral("&Groß-/Kleinschreibung"),
                          QRect(8, 72, 137, 17), Qt::Unchecked);
    UseFilter = checkBox(this, "UseFilter", QStringLiteral("&Filter verwenden"),
                         QRect(160, 72, 105, 17), Qt::Checked);

    setTabOrder(Suchtext, suche);
    setTabOrder(suche, cancel);
    setTabOrder(cancel, AlsWort);
    setTabOrder(AlsWort, GrossKlein);
    setTabOrder(GrossKlein, UseFilter);
    Suchtext->setFocus(Qt::OtherFocusReason);

    // The search may meet an error of the table; it goes to the default exception box.
    connect(suche, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { sucheClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &TSuchen::cancelClick);
}

void TSuchen::sucheClick()
{
    // Each box states the opposite of what FindIt is asked: "Als Wort" is a whole-name match,
    // "Groß-/Kleinschreibung" makes letter case count, "Filter verwenden" keeps to the view.
    TForm1::FindOptions options;
    if (!AlsWort->isChecked())
        options |= TForm1::FindOption::PartialKey;
    if (!GrossKlein->isChecked())
        options |= TForm1::FindOption::IgnoreCase;
    if (!UseFilter->isChecked())
        options |= TForm1::FindOption::WholeCatalog;
    m_form1.FindIt(Suchtext->text(), options);
}

void TSuchen::cancelClick()
{
    hide();
}

void TSuchen::FormShow()
{
    // Typing replaces the last search text.
    Suchtext->setFocus(Qt::OtherFocusReason);
    Suchtext->selectAll();
}

void TSuchen::showEvent(QShowEvent* event)
{
    if (!m_placed && !event->spontaneous()) {
        // Centred on the screen's work area the first time; from then on the window system
        // keeps the place where the user left it, and a placed dialog is not centred over its
        // parent again.
        m_placed = true;
        centreOnWorkArea(*this);
    }
    QDialog::showEvent(event);
    // Only on becoming visible: bringing a shown dialog to the front leaves the text alone.
    if (!event->spontaneous())
        FormShow();
}

void TSuchen::keyPressEvent(QKeyEvent* event)
{
    // Esc is the cancel button's click, not a bare rejection of the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSuchen::followDesktopColors()
{
    QPalette windowPalette;
    windowPalette.setColor(QPalette::Window, QApplication::palette(this).color(QPalette::Button));
    setPalette(windowPalette);
}

void TSuchen::changeEvent(QEvent* event)
{
    // The window colour is the desktop's button face, copied again when the desktop changes it.
    if (event->type() == QEvent::PaletteChange)
        followDesktopColors();
    QDialog::changeEvent(event);
}

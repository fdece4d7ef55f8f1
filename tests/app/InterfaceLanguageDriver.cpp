// The program's windows as start-up builds them, in the language of this process's locale: a
// separate process for each locale, since Qt reads the locale from the environment once.
//
//   interface_language_driver
//       prints one "name=text" line for each visible text the language test looks at.
#include "app/InterfaceLanguage.h"
#include "app/VeltranaApplication.h"
#include "disc/ExtractionError.h"
#include "tests/support/MainWindowFixture.h"
#include "ui/MessageDialog.h"
#include "ui/widgets/MultiRowTabControl.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>

#include <memory>

int main(int argc, char* argv[])
{
    VeltranaApplication app(argc, argv);
    InterfaceLanguage::installForSystemLocale(app);

    const MainWindowFixture fixture(MainWindowFixture::numbered(2), nullptr,
                                    MainWindowFixture::Showing::Hidden);
    QTextStream out(stdout);
    const auto print = [&out](const char* name, const QString& text) {
        out << name << '=' << text << '\n';
    };

    const QStringList tabs = fixture.find<MultiRowTabControl>("TabControl1")->tabs();
    print("tab1", tabs.value(0));
    print("tab3", tabs.value(2));
    print("search", fixture.find<QPushButton>("Suchenb")->text());
    print("name", fixture.shownName());
    print("dialog", fixture.searchDialog()->windowTitle());
    print("cancel", control<QPushButton>(*fixture.searchDialog(), "cancel")->text());

    const std::unique_ptr<QMenu> fieldMenu(
        control<QLineEdit>(*fixture.searchDialog(), "Suchtext")->createStandardContextMenu());
    const QList<QAction*> fieldActions = fieldMenu->actions();
    print("undo", fieldActions.first()->text());
    print("selectAll", fieldActions.last()->text());

    const std::unique_ptr<QMessageBox> question =
        MessageDialog::createError(QStringLiteral("?"), MessageDialog::Buttons::YesNo);
    print("error", question->windowTitle());
    print("yes", control<QPushButton>(*question, "Yes")->text());

    // Qt's own standard button, as any dialog Veltrana does not word itself shows it.
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    print("qtCancel", buttons.button(QDialogButtonBox::Cancel)->text());
    // A text of the platform layer, which has no QObject to call tr() on, and its sizes.
    print("noSpace",
          ExtractionError::messageFor(ExtractionError::Reason::NoSpace, QStringLiteral("/cache"),
                                      1536 * 1024, 1024 * 1024));
    return 0;
}

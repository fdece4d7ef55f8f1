// Windows the program centres itself are placed on the primary screen, wherever that screen lies
// on the desktop. The offscreen platform's screens are fixed when the application starts, so each
// row runs this program again as a child on a desktop of its own and reads back where the
// windows went.
#include "generators/dbasewriter/CatalogFixture.h"
#include "generators/gifwriter/GifWriter.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingStarter.h"
#include "ui/MainWindow.h"
#include "ui/PictureWindow.h"
#include "ui/SearchDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>

namespace {

// The primary screen comes first: the offscreen platform makes the first one primary.
QByteArray desktop(const QList<QRect>& screens)
{
    QStringList entries;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect& s = screens.at(i);
        entries << QStringLiteral(R"({"name": "S%1", "x": %2, "y": %3, "width": %4, "height": %5, )"
                                  R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(i)
                       .arg(s.x())
                       .arg(s.y())
                       .arg(s.width())
                       .arg(s.height());
    }
    return QStringLiteral(R"({"screens": [%1]})").arg(entries.join(u',')).toUtf8();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString place(const QPoint& p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// The child: the main window shown, then the search dialog, then a screenshot larger than the
// screen twice (first showing and later) and one that fits; one line for each.
int reportPlaces(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir disc;
    CatalogEntry large;
    large.name = QStringLiteral("Gross");
    large.verz = QStringLiteral("gross");
    CatalogEntry small;
    small.name = QStringLiteral("Klein");
    small.verz = QStringLiteral("klein");
    writeCatalog(disc.filePath(QStringLiteral("programm.DBF")), {large, small});
    QDir(disc.path()).mkpath(QStringLiteral("share/Screens"));
    writeFile(disc.filePath(QStringLiteral("share/Screens/gross.gif")),
              GifWriter::solid(QSize(900, 700), 0x00ff00));
    writeFile(disc.filePath(QStringLiteral("share/Screens/klein.gif")),
              GifWriter::solid(QSize(640, 480), 0x0000ff));

    RecordingStarter starter;
    CurrentDirectory currentDirectory;
    MainWindow form(Environment::ofExecutable(disc.filePath(QStringLiteral("veltrana")), starter,
                                              currentDirectory));
    form.openCatalog();
    auto* suchen = new SearchDialog(&form);
    form.setSearchDialog(suchen);
    PictureWindow bildanzeige;
    form.setPictureWindow(&bildanzeige);

    QTextStream out(stdout);
    form.show();
    out << "Form1 " << place(form.pos()) << '\n';
    form.showSearchDialog();
    out << "Suchen " << place(suchen->pos()) << '\n';
    const auto showScreenshot = [&](int position) {
        form.table().first();
        form.table().moveBy(position);
        onNextModal([&](QWidget* window) {
            out << "Bildanzeige " << place(window->pos()) << '\n';
            QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("Bildfenster")),
                              Qt::LeftButton);
        });
        form.showScreenshot();
    };
    showScreenshot(0);
    showScreenshot(0);
    showScreenshot(1);
    return 0;
}

} // namespace

class ScreenOriginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsAreCentredOnThePrimaryScreen_data();
    void windowsAreCentredOnThePrimaryScreen();
};

void ScreenOriginTest::windowsAreCentredOnThePrimaryScreen_data()
{
    QTest::addColumn<QList<QRect>>("screens"); // the primary first
    const QRect at00(0, 0, 800, 600);
    QTest::newRow("primary at 0,0") << QList<QRect>{at00};
    QTest::newRow("primary at 800,0") << QList<QRect>{QRect(800, 0, 800, 600), at00};
    QTest::newRow("primary at 1600,0")
        << QList<QRect>{QRect(1600, 0, 800, 600), at00, QRect(800, 0, 800, 600)};
    QTest::newRow("primary below another") << QList<QRect>{QRect(0, 600, 800, 600), at00};
}

void ScreenOriginTest::windowsAreCentredOnThePrimaryScreen()
{
    QFETCH(QList<QRect>, screens);
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    writeFile(file, desktop(screens));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + file);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);

    // On an 800 x 600 primary screen whose top-left corner is `o`: the main window (576 x 364)
    // and the search dialog (375 x 99) centred; the 900 x 700 picture first kept from the left
    // and top edges, later running past both edges by 50; the 640 x 480 one centred.
    const QPoint o = screens.constFirst().topLeft();
    const QStringList expected{
        QStringLiteral("Form1 ") + place(o + QPoint(112, 118)),
        QStringLiteral("Suchen ") + place(o + QPoint(212, 250)),
        QStringLiteral("Bildanzeige ") + place(o + QPoint(0, 0)),
        QStringLiteral("Bildanzeige ") + place(o + QPoint(-50, -50)),
        QStringLiteral("Bildanzeige ") + place(o + QPoint(80, 60)),
    };
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             expected);
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--report") == 0)
        return reportPlaces(argc, argv);
    QApplication app(argc, argv);
    ScreenOriginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenOriginTest.moc"

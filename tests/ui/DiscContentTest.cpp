/*
 * Checks what the main window does with an entry's files on the disc: the screenshot in a modal
 * window, the description in a text window or the desktop's opener, and the installer run
 * directly, in DOSBox, in Wine or by the opener. Each test makes a disc with its own catalog, runs
 * an operation directly or from the list's context menu, and compares what was started, which
 * windows appeared and where the current directory ended. Paths are compared with the disc written
 * as "<disc>", so they don't depend on the temporary folder. The picture placements need the 800
 * by 600 screen that main sets up.
 */
#include "ui/DiscContent.h"

#include "catalog/LongLines.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "generators/gifwriter/GifWriter.h"
#include "platform/CurrentDirectory.h"
#include "platform/InOutError.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/UnexpectedWarnings.h"
#include "tests/support/WineFixture.h"
#include "ui/ApplicationShell.h"
#include "ui/DescriptionWindow.h"
#include "ui/FileOpenError.h"
#include "ui/MainWindow.h"
#include "ui/PictureWindow.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/ImageControl.h"
#include "ui/widgets/MultiRowTabControl.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Height in pixels of a row in the list, used to turn a row number into a click position; it has
// to agree with what the list really draws.
constexpr int rowHeight = 42;

// Fails as a drive without a disc does.
class NoDiscCurrentDirectory : public CurrentDirectory
{
public:
    // Every change of directory fails, so an operation that enters a folder first ends here. The
    // code reaches the user as number 21 in errorsReachTheExceptionBox.
    void set(const QString&) override { throw InOutError(InOutError::Code::NotReady); }
};

CatalogEntry entry(const QString& name, const QString& verz, const QString& pfad = QString())
{
    CatalogEntry e;
    e.name = name;
    e.autor = QStringLiteral("Autor");
    e.version = QStringLiteral("1.0");
    e.verz = verz;
    e.pfad = pfad;
    // System 1 is the DOS platform in the installer tests; installerStarts replaces it for each of
    // its rows.
    e.system = 1;
    e.typ = 1;
    return e;
}

// The main window on a disc with its catalog, shown, and what the disc operations did.
struct DiscWindow : MainWindowFixture
{
    using MainWindowFixture::MainWindowFixture;

    QString root() const { return disc.root(); }
    void add(const QString& relative, const QByteArray& content = "text") const
    {
        // A path ending in a slash makes a folder and any other path makes a file, with "text" as
        // its content unless the test gives its own.
        disc.add(relative, content);
    }
    void addScreenshot(const QString& verz, const QSize& size, quint32 rgb = 0xff0000) const
    {
        disc.addScreenshot(verz, size, rgb);
    }
    QStringList onDisc(const QStringList& lines) const { return disc.onDisc(lines); }
    // The commands of DOSBox's configuration, with the disc and data folders as "<disc>" and
    // "<data>"; empty when none was written.
    QByteArray autoexec() const
    {
        QFile file(disc.data.filePath(QStringLiteral("veltrana/dos/dosbox.conf")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = file.readAll();
        // The marker "[autoexec]" and its line break are 11 characters, so the result starts with
        // the first command.
        text = text.mid(text.indexOf("[autoexec]\n") + 11);
        // The configuration is read as bytes, so the folders are encoded as file names before they
        // are looked for.
        text.replace(QFile::encodeName(root()), "<disc>");
        text.replace(QFile::encodeName(disc.data.path()), "<data>");
        return text;
    }
    // The current directory relative to the disc, "-" when it is elsewhere.
    QString currentFolder() const
    {
        const QString current = QDir::currentPath();
        if (current == root())
            return QStringLiteral(".");
        // The slash belongs to the comparison: without it a neighbouring folder whose name merely
        // begins like the disc's would pass as a folder on the disc. For a root "/tmp/a",
        // "/tmp/a/PROGS" gives "PROGS".
        if (current.startsWith(root() + u'/'))
            return current.mid(root().size() + 1);
        return QStringLiteral("-");
    }
    // The description window opened last: "title|text", empty when none is open.
    DescriptionWindow* descriptionWindow() const
    {
        const QList<DescriptionWindow*> windows = form->findChildren<DescriptionWindow*>();
        // A closed window can still be a child of the main window until the event loop deletes it,
        // so only a visible one counts as open.
        for (DescriptionWindow* window : windows)
            if (window->isVisible())
                return window;
        return nullptr;
    }
    QString shownDescription() const
    {
        const DescriptionWindow* window = descriptionWindow();
        return window ? window->windowTitle() + u'|' + window->text() : QString();
    }
    QString screenshotError()
    {
        // showScreenshot reports failure by an exception. Its message is returned with the disc's
        // path replaced, and an empty string means that nothing was thrown. When the picture
        // loads, the call blocks until its window is closed, so a caller needs a ModalWatch at
        // work.
        try {
            form->showScreenshot();
        } catch (const std::exception& e) {
            return onDisc({QString::fromUtf8(e.what())}).constFirst();
        }
        return {};
    }
    // The row need not exist. With three entries, row 3 gives y = 3 * 42 + 21 = 147 in the list,
    // which is below the last one; noMenuWithoutEntry uses that.
    void rightClick(int row)
    {
        // Through the window, as the window system delivers it: the press, then the request
        // for a context menu.
        const QPoint at = list()->mapTo(form.get(), QPoint(150, row * rowHeight + rowHeight / 2));
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, at);
    }
};

} // namespace

class DiscContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this ahead of each data row as well as each plain test, so one row's
    // unexpected warning is charged to that row.
    void init() { failOnUnexpectedWarnings(); }
    void initTestCase();
    void placement_data();
    void placement();
    void screenshotFailuresLeaveTheWindow_data();
    void screenshotFailuresLeaveTheWindow();
    void pictureWindowIsModal();
    void descriptionFileIsChosen_data();
    void descriptionFileIsChosen();
    void descriptionIsDecoded_data();
    void descriptionIsDecoded();
    void longLinesAreBroken_data();
    void longLinesAreBroken();
    void descriptionTooLarge();
    void openerWithoutHandler();
    void descriptionWindow();
    void escapeClosesTheFindLineFirst();
    void descriptionWithoutTextsFolder_data();
    void descriptionWithoutTextsFolder();
    void installerStarts_data();
    void installerStarts();
    void linksOutOfTheDiscReadAsMissing();
    void menuItems_data();
    void menuItems();
    void menuItemsWithoutTheirFiles_data();
    void menuItemsWithoutTheirFiles();
    void menuKeys_data();
    void menuKeys();
    void rightClickSelectsAndOpens();
    void noMenuWithoutEntry_data();
    void noMenuWithoutEntry();
    void errorsReachTheExceptionBox_data();
    void errorsReachTheExceptionBox();
};

void DiscContentTest::initTestCase()
{
    // Stops early when the screen is not the one main asked for; otherwise the placement rows
    // would fail with positions that explain nothing.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
    // The exception box carries this title, which is how errorsReachTheExceptionBox tells it from
    // the operations' own messages titled "Fehler".
    ApplicationShell::setTitle(QStringLiteral("Veltrana"));
}

void DiscContentTest::placement_data()
{
    QTest::addColumn<QList<QSize>>("pictures"); // shown one after the other
    QTest::addColumn<QStringList>("shown");

    // Centred on the screen: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
    QTest::newRow("640x480") << QList<QSize>{{640, 480}}
                             << QStringList{"Bildanzeige 640x480 at 80,60"};
    // Odd remainders are cut towards zero: 159 / 2 gives 79 and 119 / 2 gives 59.
    QTest::newRow("641x481") << QList<QSize>{{641, 481}}
                             << QStringList{"Bildanzeige 641x481 at 79,59"};
    // A picture this large is put at 0,0 when it is the first one shown, but centred when the
    // window has been shown before: (800 - 900) / 2 = -50 and (600 - 700) / 2 = -50.
    QTest::newRow("900x700 first, then later")
        << QList<QSize>{{900, 700}, {900, 700}}
        << QStringList{"Bildanzeige 900x700 at 0,0", "Bildanzeige 900x700 at -50,-50"};
    // Cutting towards zero holds for negative values too: -101 / 2 gives -50, where rounding down
    // would give -51.
    QTest::newRow("901 wide later")
        << QList<QSize>{{640, 480}, {901, 100}}
        << QStringList{"Bildanzeige 640x480 at 80,60", "Bildanzeige 901x100 at -50,250"};
    QTest::newRow("two sizes") << QList<QSize>{{320, 200}, {1280, 1024}}
                               << QStringList{"Bildanzeige 320x200 at 240,200",
                                              "Bildanzeige 1280x1024 at -240,-212"};
}

void DiscContentTest::placement()
{
    QFETCH(QList<QSize>, pictures);
    QFETCH(QStringList, shown);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC"))});
    ModalWatch watch;
    // Red and blue take turns, so the pixel check tells the picture just written from the one
    // shown before it.
    QList<quint32> colours = {0xff0000, 0x0000ff};
    for (int i = 0; i < pictures.size(); ++i) {
        // The same file name is used in every round, so the second picture appears only if the
        // operation reads the disc again.
        disc.addScreenshot(QStringLiteral("ABC"), pictures.at(i), colours.at(i % 2));
        disc.form->showScreenshot(); // returns once the watch has clicked the picture
        QCOMPARE(
            control<ImageControl>(*disc.pictureWindow(), "Bildfenster")->picture().pixel(0, 0) &
                0xffffff,
            colours.at(i % 2));
    }
    // The watch noted each modal window with its title, size and place, in the order they
    // appeared.
    QCOMPARE(watch.seen, shown);
    QVERIFY(!disc.pictureWindow()->isVisible());
}

void DiscContentTest::screenshotFailuresLeaveTheWindow_data()
{
    QTest::addColumn<QString>("verz");
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("message");

    // A complete GIF, from which the truncated row is cut.
    const QByteArray gif = GifWriter::solid(QSize(100, 50), 0x00ff00);
    QTest::newRow("missing") << "GONE" << QByteArray()
                             << "Datei <disc>/share/Screens/GONE.gif kann nicht geöffnet werden";
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    QTest::newRow("bitmap under the name")
        << "BMP" << QByteArray("BM\x46\0\0\0\0\0\0\0", 10) << "Invalid GIF signature";
    QTest::newRow("truncated") << "CUT" << gif.left(gif.size() - 5) << "Premature end of GIF data";
    // An empty VERZ is not treated specially: it leads to a file named just ".gif".
    QTest::newRow("empty VERZ") << "" << QByteArray()
                                << "Datei <disc>/share/Screens/.gif kann nicht geöffnet werden";
    // The empty message marks the one row in which the load succeeds.
    QTest::newRow("other letter case found") << "abc" << QByteArray() << "";
}

// A failed load changes nothing of the window: not its picture, size or place, and it stays
// hidden.
void DiscContentTest::screenshotFailuresLeaveTheWindow()
{
    QFETCH(QString, verz);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC")),
                     entry(QStringLiteral("Beta"), verz)});
    disc.addScreenshot(QStringLiteral("ABC"), QSize(320, 200), 0xff0000);
    // Null and empty differ here: only a null array means that no file is written.
    if (!content.isNull())
        disc.add(QStringLiteral("share/Screens/") + verz + QStringLiteral(".gif"), content);
    {
        // Alpha's picture is shown first, which gives the window a known picture, size and place
        // to keep. This watch ends with the block, so the one below starts with an empty record.
        ModalWatch watch;
        disc.form->showScreenshot();
        QCOMPARE(watch.seen, QStringList{"Bildanzeige 320x200 at 240,200"});
    }

    disc.select(1);
    ModalWatch watch;
    QCOMPARE(disc.screenshotError(), message);

    PictureWindow& window = *disc.pictureWindow();
    if (message.isEmpty()) {
        // "abc" finds ABC.gif on a disc whose names differ in case only.
        QCOMPARE(watch.seen, QStringList{"Bildanzeige 320x200 at 240,200"});
        return;
    }
    // No modal window appeared at all, neither the picture nor a message: the caller gets the
    // exception and nothing else happens.
    QCOMPARE(watch.seen, QStringList());
    QVERIFY(!window.isVisible());
    // Still Alpha's picture: 320 by 200 at (800 - 320) / 2 = 240 and (600 - 200) / 2 = 200.
    QCOMPARE(window.geometry(), QRect(240, 200, 320, 200));
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->picture().size(), QSize(320, 200));
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->picture().pixel(0, 0) & 0xffffff,
             0xff0000u);
}

// While the picture is shown the other windows take no input; a click on the picture closes
// it, showScreenshot returns, and the main window takes input again.
void DiscContentTest::pictureWindowIsModal()
{
    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC"))});
    disc.addScreenshot(QStringLiteral("ABC"), QSize(640, 480));
    QWidget* modalWhileShown = nullptr;
    // showScreenshot does not return while the picture is open, so the click has to be queued
    // before the call and runs in the event loop inside it. The modal widget is only stored there
    // and compared afterwards, because a failing QCOMPARE in the lambda would leave the lambda and
    // not the test.
    QTimer::singleShot(0, disc.form.get(), [&] {
        modalWhileShown = QApplication::activeModalWidget();
        QTest::mouseClick(control<ImageControl>(*disc.pictureWindow(), "Bildfenster"),
                          Qt::LeftButton, {}, QPoint(320, 240));
    });

    disc.form->showScreenshot();

    QCOMPARE(modalWhileShown, disc.pictureWindow());
    QVERIFY(!disc.pictureWindow()->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(disc.form->isEnabled());
}

void DiscContentTest::descriptionFileIsChosen_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("verz");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QString>("shown"); // the description window's "title|text"
    QTest::addColumn<QString>("folder");

    // The order of preference is .txt, .hlp, .wri. A .txt opens in the description window and
    // starts nothing, while the other two go to the desktop's opener and open no window. The
    // current directory becomes the texts folder in every row, even when no file is found.
    const QString texts = QStringLiteral("share/Texte/");
    const QString none;
    QTest::newRow("txt before hlp and wri")
        << QStringList{texts + "ABC.wri", texts + "ABC.hlp", texts + "ABC.txt"} << "ABC"
        << QStringList() << "Alpha|text"
        << "share/Texte";
    QTest::newRow("hlp before wri")
        << QStringList{texts + "ABC.wri", texts + "ABC.hlp"} << "ABC"
        << QStringList{"open <disc>/share/Texte/ABC.hlp"} << none << "share/Texte";
    QTest::newRow("only wri") << QStringList{texts + "ABC.wri"} << "ABC"
                              << QStringList{"open <disc>/share/Texte/ABC.wri"} << none
                              << "share/Texte";
    // The trailing slash makes ABC.txt a folder, which is passed over as if it were not there.
    QTest::newRow("folder named ABC.txt")
        << QStringList{texts + "ABC.txt/", texts + "ABC.wri"} << "ABC"
        << QStringList{"open <disc>/share/Texte/ABC.wri"} << none << "share/Texte";
    QTest::newRow("blank in VERZ")
        << QStringList{texts + "A B.txt"} << "A B" << QStringList() << "Alpha|text"
        << "share/Texte";
    QTest::newRow("empty VERZ") << QStringList{texts + ".txt"} << "" << QStringList()
                                << "Alpha|text"
                                << "share/Texte";
    // The folder is reported as the disc spells it, not as the program asks for it.
    QTest::newRow("other letter case")
        << QStringList{"SHARE/TEXTE/abc.TXT"} << "ABC" << QStringList() << "Alpha|text"
        << "SHARE/TEXTE";
    // Neither file counts: one has an extension that is not looked for, the other has a name that
    // only begins like VERZ.
    QTest::newRow("none") << QStringList{texts + "ABC.doc", texts + "ABCD.txt"} << "ABC"
                          << QStringList() << none << "share/Texte";
}

void DiscContentTest::descriptionFileIsChosen()
{
    QFETCH(QStringList, files);
    QFETCH(QString, verz);
    QFETCH(QStringList, started);
    QFETCH(QString, shown);
    QFETCH(QString, folder);

    DiscWindow disc({entry(QStringLiteral("Alpha"), verz)});
    for (const QString& file : std::as_const(files))
        disc.add(file);

    disc.form->openDescription();

    QCOMPARE(disc.started(), started);
    QCOMPARE(disc.shownDescription(), shown);
    // The current directory belongs to the whole process and is part of the result, because the
    // operation enters the texts folder before it looks for files.
    QCOMPARE(disc.currentFolder(), folder);
}

// A description's bytes as its system wrote them, shown as characters; a file that is no text
// shows a note.
void DiscContentTest::descriptionIsDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    // 0x81 is shown as ü here and 0xfc is in the Windows row. Both files have the same name and
    // the same entry, so the character set has to be told from the bytes alone. Line ends become
    // plain line feeds, and the closing 0x1a is not shown.
    QTest::newRow("DOS") << QByteArray("\xda\xc4\xbf\r\n\xb3\x81\xb3\r\n\xc0\xc4\xd9\r\n\x1a")
                         << "┌─┐\n│ü│\n└─┘\n";
    // The e after ß is written as \x65 because a plain e would be read as a further digit of the
    // \xdf escape.
    QTest::newRow("Windows") << QByteArray("Gr\xfc\xdf\x65 \x80\r\n") << "Grüße €\n";
    // The zeros need the explicit length of 7; without it the array would hold just "MZ".
    QTest::newRow("not text") << QByteArray("MZ\0\0\0\0\x01", 7)
                              << DescriptionWindow::notTextNote();
}

void DiscContentTest::descriptionIsDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    DiscWindow disc({entry(QStringLiteral("Mühle"), QStringLiteral("MUEHLE"))});
    disc.add(QStringLiteral("share/Texte/MUEHLE.txt"), bytes);

    disc.form->openDescription();

    QCOMPARE(disc.shownDescription(), QStringLiteral("Mühle|") + shown);
}

// A text of one line as long as the bound allows is shown in lines the layout takes at once;
// only line breaks are added to it.
void DiscContentTest::longLinesAreBroken_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const qsizetype bound = DiscContent::maximumDescriptionSize;
    // One repetition more than fits, then cut, so the text has exactly the permitted number of
    // bytes whatever the remainder of bound / 5.
    QByteArray words = QByteArray("Wort ").repeated(bound / 5 + 1);
    words.truncate(bound);
    QTest::newRow("words at the bound") << words;
    // Offers no blank to break at, so the breaks have to fall inside the run.
    QTest::newRow("no blank") << QByteArray(bound / 2, 'x');
    // The long line stands between two ordinary ones, whose own line ends are in the file already.
    QTest::newRow("between short lines")
        << QByteArray("Erste Zeile\r\n") + QByteArray(100000, '-') + QByteArray("\r\nLetzte\r\n");
}

void DiscContentTest::longLinesAreBroken()
{
    QFETCH(QByteArray, bytes);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC"))});
    disc.add(QStringLiteral("share/Texte/ABC.txt"), bytes);

    disc.form->openDescription();

    const DescriptionWindow* window = disc.descriptionWindow();
    QVERIFY(window);
    const QString shown = window->text();
    const QStringList lines = shown.split(u'\n');
    // The longest line decides, since a single one over the limit is enough to fail.
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    QCOMPARE_LE(longest, LongLines::maximumLength);
    QString joined = shown;
    // With all line breaks taken out on both sides, the rest must agree character for character.
    // That also catches a blank swallowed at a break. Latin-1 is enough for reading the bytes back
    // because the rows hold plain ASCII.
    joined.remove(u'\n');
    QString written = QString::fromLatin1(bytes);
    written.remove(QStringLiteral("\r\n"));
    QVERIFY(joined == written); // too long to be printed when it fails
}

// A file over the bound is refused before it is read, with the message a screenshot gets.
void DiscContentTest::descriptionTooLarge()
{
    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC"))});
    // Writes a small file first, so that the folders and the file exist for resize to work on.
    disc.add(QStringLiteral("share/Texte/ABC.txt"));
    QFile sparse(disc.root() + QStringLiteral("/share/Texte/ABC.txt"));
    // One byte over the bound is the smallest size refused; longLinesAreBroken shows a text of
    // exactly the bound. Growing the file by resize avoids writing that much data.
    QVERIFY(sparse.resize(DiscContent::maximumDescriptionSize + 1));

    try {
        disc.form->openDescription();
        // Reached only when nothing was thrown; QFAIL records the failure and returns from the
        // test.
        QFAIL("no error");
    } catch (const FileOpenError& e) {
        QCOMPARE(disc.onDisc({QString::fromUtf8(e.what())}).constFirst(),
                 QStringLiteral("Datei <disc>/share/Texte/ABC.txt ist zu groß"));
    }
    // The refusal leaves no empty window behind and does not fall back on the opener.
    QVERIFY(!disc.descriptionWindow());
    QCOMPARE(disc.started(), QStringList());
}

// The window's button hands the file to the desktop's opener; when that has no program for
// the type, a message names the type. Help files and documents say so the same way.
void DiscContentTest::openerWithoutHandler()
{
    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC")),
                     entry(QStringLiteral("Beta"), QStringLiteral("BETA"))});
    disc.add(QStringLiteral("share/Texte/ABC.txt"));
    disc.add(QStringLiteral("share/Texte/BETA.hlp"));
    disc.starter.openerExitCode = 3;
    ModalWatch watch;

    disc.form->openDescription();
    // A .txt is shown in the program's own window, so its opener is reached by the button. The
    // .hlp below goes there directly.
    QTest::mouseClick(control<QPushButton>(*disc.descriptionWindow(), "Oeffnen"), Qt::LeftButton);
    disc.select(1);
    disc.form->openDescription();

    // Both files appear among the starts: the opener was run each time, and the message follows
    // from how it ended.
    QCOMPARE(disc.started(),
             (QStringList{"open <disc>/share/Texte/ABC.txt", "open <disc>/share/Texte/BETA.hlp"}));
    QCOMPARE(watch.seen,
             (QStringList{"Fehler|Für Dateien vom Typ .txt ist kein Programm eingerichtet.|OK",
                          "Fehler|Für Dateien vom Typ .hlp ist kein Programm eingerichtet.|OK"}));
}

// The description window: titled with the entry's name, read-only in a fixed-width font wide
// enough for 80 columns; Ctrl+F finds, Ctrl+A and Ctrl+C copy, the button opens the file in
// the desktop's opener, Escape closes it.
void DiscContentTest::descriptionWindow()
{
    DiscWindow disc({entry(QStringLiteral("Mühle"), QStringLiteral("MUEHLE"))});
    disc.add(QStringLiteral("share/Texte/MUEHLE.txt"),
             "Erste Zeile\r\nZweite Zeile mit Wort\r\nDritte Zeile mit Wort\r\n");
    // The same text as the window holds it, with line feeds in place of the file's CR LF pairs.
    const QString text =
        QStringLiteral("Erste Zeile\nZweite Zeile mit Wort\nDritte Zeile mit Wort\n");

    disc.form->openDescription();

    DescriptionWindow* window = disc.descriptionWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Mühle"));
    auto* view = control<QPlainTextEdit>(*window, "Text");
    QVERIFY(view->isReadOnly());
    QVERIFY(QFontInfo(view->font()).fixedPitch());
    // Measured on the viewport, which leaves out the frame and the scroll bar, so 80 characters
    // really fit beside them.
    QVERIFY(view->viewport()->width() >=
            QFontMetrics(view->font()).horizontalAdvance(QString(80, u'M')));
    // Typing into the text must change nothing, which tests read-only by its effect as well as by
    // the property.
    QTest::keyClicks(view, QStringLiteral("xy"));
    QCOMPARE(window->text(), text);

    // Find: the next place each time, from the top again after the last.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    auto* findLine = control<QLineEdit>(*window, "Suchen");
    QVERIFY(findLine->isVisible());
    QTRY_VERIFY(findLine->hasFocus());
    QTest::keyClicks(findLine, QStringLiteral("Wort"));
    QStringList found;
    // Three searches for two places, so the third has to start again from the top. Blocks are
    // counted from 0, hence "1:Wort" for the second line.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(findLine, Qt::Key_Return);
        const QTextCursor cursor = view->textCursor();
        found << QStringLiteral("%1:%2").arg(cursor.blockNumber()).arg(cursor.selectedText());
    }
    QCOMPARE(found, (QStringList{"1:Wort", "2:Wort", "1:Wort"}));
    QVERIFY(window->isVisible()); // Return finds; it does not close the window
    findLine->clear();
    // A word the text does not contain: the result label appears and the selection left by the
    // last hit is gone.
    QTest::keyClicks(findLine, QStringLiteral("Dame"));
    QTest::keyClick(findLine, Qt::Key_Return);
    QVERIFY(control<QLabel>(*window, "Suchergebnis")->isVisible());
    QCOMPARE(view->textCursor().selectedText(), QString());

    // Select all and copy.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The clipboard holds ordinary line feeds, not the paragraph separators that
    // QTextCursor::selectedText returns.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    // The context menu, in German: copying only with a selection; select all, find.
    const auto openMenu = [view] {
        const QPoint at(20, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        // The event is sent straight to the viewport. The menu must open without waiting for a
        // choice, or this call would not return before the menu closed.
        QApplication::sendEvent(view->viewport(), &event);
        // Null when no menu came up; the loop then runs over an empty list and the caller's
        // QVERIFY reports it.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList labels;
        for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            // Separators are left out of the labels, so a position among the labels is not a
            // position among the menu's actions.
            if (!action->isSeparator())
                labels << action->text() +
                              (action->isEnabled() ? QString() : QStringLiteral(" (aus)"));
        }
        return std::make_pair(menu, labels);
    };
    // Removes the selection left by Ctrl+A, so that copying is offered greyed out.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); // no selection
    auto [menu, labels] = openMenu();
    QVERIFY(menu);
    QCOMPARE(labels, (QStringList{"&Kopieren\tStrg+C (aus)", "Alles &markieren\tStrg+A",
                                  "&Suchen\tStrg+F"}));
    // Index 2 and not 1, because a separator that the labels leave out stands behind the copy
    // item.
    menu->actions().at(2)->trigger(); // Alles markieren
    menu->close();
    // Only the lengths are compared: selectedText has U+2029 where the text has line feeds, one
    // character for one.
    QCOMPARE(view->textCursor().selectedText().size(), text.size());
    // Emptied first, as it still holds the same text from Ctrl+C and the check after the menu's
    // copy would pass without any copying.
    QGuiApplication::clipboard()->clear();
    std::tie(menu, labels) = openMenu();
    QVERIFY(menu);
    QCOMPARE(labels.first(), QStringLiteral("&Kopieren\tStrg+C"));
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    QTest::mouseClick(control<QPushButton>(*window, "Oeffnen"), Qt::LeftButton);
    QCOMPARE(disc.started(), QStringList{"open <disc>/share/Texte/MUEHLE.txt"});

    // Becomes null when the window is deleted. Closing hides it at once and the event loop deletes
    // it later, which is why the plain pointer can still be used in the next check.
    QPointer<DescriptionWindow> closing = window;
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(!closing); // and gone
}

// Escape in the find line takes back the find line alone, leaving the text with the keyboard;
// the next Escape closes the window.
void DiscContentTest::escapeClosesTheFindLineFirst()
{
    // Made without a main window and on the heap; an object on the stack would be deleted twice.
    QPointer<DescriptionWindow> window = new DescriptionWindow; // deletes itself on closing
    window->setText(QStringLiteral("Ein Text mit Wort"));
    window->show();
    // Waits for the window to be active and not just exposed, since the focus checks depend on it.
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* view = control<QPlainTextEdit>(*window, "Text");
    auto* findLine = control<QLineEdit>(*window, "Suchen");
    auto* result = control<QLabel>(*window, "Suchergebnis");
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(findLine->hasFocus());
    QTest::keyClicks(findLine, QStringLiteral("Dame"));
    // The word is not in the text, so the result label is showing too and Escape has both to take
    // back.
    QTest::keyClick(findLine, Qt::Key_Return);
    QVERIFY(result->isVisible());

    QTest::keyClick(findLine, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(!findLine->isVisible());
    QVERIFY(!result->isVisible());
    // The focus must return to the text, where the next Escape is expected.
    QTRY_VERIFY(view->hasFocus());

    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(!window);
}

void DiscContentTest::descriptionWithoutTextsFolder_data()
{
    QTest::addColumn<QString>("made"); // what there is of the texts folder's path
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Each row stops at a different point of the path. Codes 2 and 3 have texts of their own,
    // while 267 falls back on the general text with the number.
    QTest::newRow("no share folder") << "" << 3 << "Ungültiger Dateiname";
    QTest::newRow("no Texte folder") << "share/" << 2 << "Datei nicht gefunden";
    // No trailing slash, so this makes a file where the folder should be.
    QTest::newRow("Texte is a file") << "share/Texte" << 267 << "E/A-Fehler 267";
}

void DiscContentTest::descriptionWithoutTextsFolder()
{
    QFETCH(QString, made);
    QFETCH(int, code);
    QFETCH(QString, message);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ABC"))});
    if (!made.isEmpty())
        disc.add(made);

    try {
        disc.form->openDescription();
        QFAIL("no error");
    } catch (const InOutError& e) {
        QCOMPARE(int(e.code()), code);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QCOMPARE(disc.started(), QStringList());
    // The failed change of directory leaves the process where it was, outside the disc.
    QCOMPARE(disc.currentFolder(), QStringLiteral("-"));
}

void DiscContentTest::installerStarts_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("installed");
    // A start reads "program|arguments|working directory", with "|NAME=value" behind it when the
    // environment is set. What goes to the desktop's opener reads "open" and the path.
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QByteArray>("autoexec"); // DOSBox's, behind "[autoexec]"; "" for none

    const QStringList none;
    const QStringList both{"dosbox", "wine"};
    // DOSBox gets the configuration file as its only arguments; the installer and its options are
    // commands in that file.
    const QString dosbox = QStringLiteral("/usr/bin/dosbox|-conf <data>/veltrana/dos/dosbox.conf|");
    const QString wine = QStringLiteral("/usr/bin/wine|");
    const QString prefix = QStringLiteral("|WINEPREFIX=<data>/veltrana/wine");
    // The opening commands of every configuration: drive C is a folder among the user's data,
    // drive D is the disc, mounted as a CD-ROM and made current.
    const QByteArray mounts = "@echo off\n"
                              "mount c \"<data>/veltrana/dos/c\"\n"
                              "mount d \"<disc>\" -t cdrom\n"
                              "d:\n";
    const QString notFound = QStringLiteral("Fehler|Programm wurde nicht gefunden!|OK");

    // A script is run directly although the entry's system is DOS, so no configuration is written.
    QTest::newRow("DOS script runs here")
        << 1 << QStringList{"PROGS/ABC/setup.sh"} << "\\PROGS\\ABC\\setup.sh"
        << "Alpha" << both << QStringList{"<disc>/PROGS/ABC/setup.sh||<disc>/PROGS/ABC"}
        << "PROGS/ABC" << none << QByteArray();
    // Systems 0 and 4 belong to neither emulator, so the file goes to the opener even with both
    // installed.
    QTest::newRow("platform 0 to the opener")
        << 0 << QStringList{"PROGS/ABC/SETUP.EXE"} << "\\PROGS\\ABC\\SETUP.EXE"
        << "Alpha" << both << QStringList{"open <disc>/PROGS/ABC/SETUP.EXE"} << "PROGS/ABC" << none
        << QByteArray();
    QTest::newRow("platform 4 to the opener")
        << 4 << QStringList{"SETUP.EXE"} << "SETUP.EXE"
        << "Alpha" << both << QStringList{"open <disc>/SETUP.EXE"} << "." << none << QByteArray();
    // PFAD is taken apart: the folder becomes the cd command and the current directory, and the
    // program gets D: in front and keeps its options.
    QTest::newRow("DOS in DOSBox")
        << 1 << QStringList{"PROGS/ABC/INSTALL.EXE"} << "\\PROGS\\ABC\\INSTALL.EXE /Q"
        << "Alpha" << both << QStringList{dosbox + "<disc>/PROGS/ABC"} << "PROGS/ABC" << none
        << mounts + "cd \\PROGS\\ABC\ncls\necho.Alpha\necho.\nD:\\PROGS\\ABC\\INSTALL.EXE /Q\n";
    // Without a folder the commands change to the root of D, and the current directory is the disc
    // itself, reported as ".".
    QTest::newRow("DOS, PFAD without a folder")
        << 1 << QStringList{"INSTALL.COM"} << "INSTALL.COM"
        << "Alpha" << both << QStringList{dosbox + "<disc>"} << "." << none
        << mounts + "cd \\\ncls\necho.Alpha\necho.\nD:\\INSTALL.COM\n";
    // The title is written in the DOS screen's code page; what the shell would redirect or
    // expand is made harmless. Host names stay as the file system spells them.
    QTest::newRow("DOS, blanks and umlauts")
        << 1 << QStringList{"PROGS/MÜHLE/INSTALL.EXE"} << "\\PROGS\\MÜHLE\\INSTALL.EXE /Q  /N"
        << "Mühle & Dame <100%>" << QStringList{"dosbox"}
        << QStringList{dosbox + "<disc>/PROGS/MÜHLE"} << "PROGS/MÜHLE" << none
        << mounts + "cd \\PROGS\\M\xc3\x9cHLE\ncls\necho.M\x81hle & Dame  100%% \necho.\n"
                    "D:\\PROGS\\M\xc3\x9cHLE\\INSTALL.EXE /Q  /N\n";
    // Wine gets the path as a drive letter path on D, which installerStarts finds linked to the
    // disc in the prefix.
    QTest::newRow("Windows 3.1 in Wine")
        << 2 << QStringList{"PROGS/ABC/SETUP.EXE"} << "\\PROGS\\ABC\\SETUP.EXE /S"
        << "Alpha" << both
        << QStringList{wine + "D:\\PROGS\\ABC\\SETUP.EXE /S|<disc>/PROGS/ABC" + prefix}
        << "PROGS/ABC" << none << QByteArray();
    // PFAD has no leading backslash here, yet the path for Wine is put together as D:\SETUP.EXE.
    QTest::newRow("Windows 95, PFAD without a folder")
        << 3 << QStringList{"SETUP.EXE"} << "SETUP.EXE"
        << "Alpha" << QStringList{"wine"} << QStringList{wine + "D:\\SETUP.EXE|<disc>" + prefix}
        << "." << none << QByteArray();
    // The quotes are gone from the arguments as recorded: they only hold Grüne Welle together as a
    // single argument.
    QTest::newRow("Windows, blanks and umlauts")
        << 3 << QStringList{"PROGS/GRÜN/SETUP.EXE"} << "\\PROGS\\GRÜN\\SETUP.EXE \"Grüne Welle\" /S"
        << "Grüne Welle" << both
        << QStringList{wine + "D:\\PROGS\\GRÜN\\SETUP.EXE Grüne Welle /S|<disc>/PROGS/GRÜN" +
                       prefix}
        << "PROGS/GRÜN" << none << QByteArray();
    // The folder has been entered by the time the message comes, and no configuration is left
    // behind.
    QTest::newRow("DOSBox missing")
        << 1 << QStringList{"PROGS/ABC/INSTALL.EXE"} << "\\PROGS\\ABC\\INSTALL.EXE"
        << "Alpha" << QStringList{"wine"} << none << "PROGS/ABC"
        << QStringList{"Fehler|Für DOS-Programme wird DOSBox gebraucht. Bitte das Paket dosbox "
                       "installieren.|OK"}
        << QByteArray();
    QTest::newRow("Wine missing")
        << 2 << QStringList{"PROGS/ABC/SETUP.EXE"} << "\\PROGS\\ABC\\SETUP.EXE"
        << "Alpha" << QStringList{"dosbox"} << none << "PROGS/ABC"
        << QStringList{"Fehler|Für Windows-Programme wird Wine gebraucht. Bitte das Paket wine "
                       "installieren.|OK"}
        << QByteArray();
    // When the folder exists but the file does not, nothing is started and no message appears;
    // only the current directory has changed.
    QTest::newRow("folder without the file")
        << 1 << QStringList{"PROGS/ABC/"} << "\\PROGS\\ABC\\SETUP.EXE"
        << "Alpha" << both << none << "PROGS/ABC" << none << QByteArray();
    // PFAD names no file at all and ends just as quietly as the row above.
    QTest::newRow("PFAD ending in a backslash")
        << 2 << QStringList{"PROGS/ABC/"} << "\\PROGS\\ABC\\"
        << "Alpha" << both << none << "PROGS/ABC" << none << QByteArray();
    // Neither emulator is installed, yet the message is about the program: the folder is checked
    // before DOSBox is looked for.
    QTest::newRow("missing folder, DOS")
        << 1 << QStringList{"PROGS/"} << "\\PROGS\\GONE\\SETUP.EXE"
        << "Alpha" << none << none << "-" << QStringList{notFound} << QByteArray();
    QTest::newRow("missing folder, Windows")
        << 3 << QStringList{"PROGS/"} << "\\PROGS\\GONE\\SETUP.EXE"
        << "Alpha" << both << none << "-" << QStringList{notFound} << QByteArray();
}

// What is started for an entry's installer, with which arguments and environment, in which
// folder, and what DOSBox is told to do.
void DiscContentTest::installerStarts()
{
    QFETCH(int, system);
    QFETCH(QStringList, files);
    QFETCH(QString, pfad);
    QFETCH(QString, name);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, started);
    QFETCH(QString, folder);
    QFETCH(QStringList, seen);
    QFETCH(QByteArray, autoexec);

    CatalogEntry e = entry(name, QStringLiteral("ABC"), pfad);
    e.system = system;
    DiscWindow disc({e});
    for (const QString& file : std::as_const(files))
        disc.add(file);
    disc.starter.installed = installed;
    // A prefix that counts as ready is put in place in every row, before the start, so a Windows
    // installer can be started at once.
    QVERIFY(
        wine_fixture::makeReadyPrefix(disc.disc.data.filePath(QStringLiteral("veltrana/wine"))));
    ModalWatch watch;

    disc.form->startInstaller(); // returns normally, also after the message

    QCOMPARE(disc.started(), started);
    QCOMPARE(disc.currentFolder(), folder);
    QCOMPARE(watch.seen, seen);
    // In the row with umlauts the title "Mühle & Dame <100%>" comes out as "M\x81hle & Dame  100%%
    // ": each angle bracket is replaced by a blank and the percent sign is doubled, while the
    // ampersand stays. The folder MÜHLE keeps the two bytes c3 9c that the file system has for its
    // Ü.
    QCOMPARE(disc.autoexec(), autoexec);
    const QFileInfo driveC(disc.disc.data.filePath(QStringLiteral("veltrana/dos/c")));
    // The folder for drive C is made only along with a configuration; a start by other means, or
    // none, leaves no trace of it.
    QCOMPARE(driveC.isDir(), !autoexec.isEmpty());
    // The mask takes in the bits of owner, user, group and others. The expected value is 0x7700 of
    // 0x7777, so the folder is open to its owner alone.
    if (!autoexec.isEmpty())
        QCOMPARE(int(driveC.permissions() & 0x7777),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser));
    // Tells whether this row is one that Wine was really started for, from the single start
    // recorded.
    const bool wine = started.size() == 1 && started.constFirst().startsWith(u"/usr/bin/wine");
    // The link for drive D is made only when Wine is started. For a path that is no link
    // symLinkTarget is empty, which matches the other rows.
    QCOMPARE(QFileInfo(disc.disc.data.filePath(QStringLiteral("veltrana/wine/dosdevices/d:")))
                 .symLinkTarget(),
             wine ? disc.root() : QString());
}

// Links to a picture, a texts folder and a program outside the disc lead nowhere: each
// operation ends as it does for a missing one, with the same message.
void DiscContentTest::linksOutOfTheDiscReadAsMissing()
{
    QTemporaryDir outside;
    QVERIFY(QDir(outside.path()).mkpath(QStringLiteral("Texte")));
    QFile picture(outside.filePath(QStringLiteral("OUT.gif")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    // A complete picture, closed and so written out before the test runs: the load can fail only
    // because of the link.
    picture.write(GifWriter::solid(QSize(100, 50), 0x00ff00));
    picture.close();
    QFile text(outside.filePath(QStringLiteral("Texte/OUT.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    // PFAD carries arguments that the shell behind the link would act on, so following the link
    // would show up as a start.
    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("OUT"),
                           QStringLiteral("\\PROGS\\D\\run -c \"touch x\""))});
    // Makes the folders in which the links are placed; share then exists for the link named Texte
    // as well.
    disc.add(QStringLiteral("share/Screens/"));
    disc.add(QStringLiteral("PROGS/D/"));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("OUT.gif")),
                        disc.disc.dir.filePath(QStringLiteral("share/Screens/OUT.gif"))));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Texte")),
                        disc.disc.dir.filePath(QStringLiteral("share/Texte"))));
    QVERIFY(QFile::link(QStringLiteral("/bin/sh"),
                        disc.disc.dir.filePath(QStringLiteral("PROGS/D/run"))));
    ModalWatch watch;

    // Word for word the message for a screenshot that is not on the disc.
    QCOMPARE(disc.screenshotError(),
             QStringLiteral("Datei <disc>/share/Screens/OUT.gif kann nicht geöffnet werden"));
    try {
        disc.form->openDescription();
        QFAIL("no error");
    } catch (const InOutError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Datei nicht gefunden"));
    }
    disc.form->startInstaller();

    // The installer ends as in the row "folder without the file": its real folder PROGS/D is
    // entered, nothing starts and no message appears.
    QCOMPARE(disc.started(), QStringList());
    QCOMPARE(disc.currentFolder(), QStringLiteral("PROGS/D"));
    QCOMPARE(watch.seen, QStringList());
}

void DiscContentTest::menuItems_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("started");

    // Centred as in placement: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
    QTest::newRow("B") << int(Qt::Key_B) << QStringList{"Bildanzeige 200x100 at 300,250"}
                       << QStringList();
    QTest::newRow("T") << int(Qt::Key_T) << QStringList()
                       << QStringList{"open <disc>/share/Texte/BETA.hlp"};
    QTest::newRow("I") << int(Qt::Key_I) << QStringList()
                       << QStringList{"<disc>/PROGS/BETA/setup.sh||<disc>/PROGS/BETA"};
}

// Each item runs its operation on the entry that was right-clicked, once the menu has closed.
void DiscContentTest::menuItems()
{
    QFETCH(int, key);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, started);

    // Alpha has no files on the disc, so an operation run on the wrong entry could not give the
    // expected result.
    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ALPHA")),
                     entry(QStringLiteral("Beta"), QStringLiteral("BETA"),
                           QStringLiteral("\\PROGS\\BETA\\setup.sh"))});
    disc.addScreenshot(QStringLiteral("BETA"), QSize(200, 100));
    disc.add(QStringLiteral("share/Texte/BETA.hlp"));
    disc.add(QStringLiteral("PROGS/BETA/setup.sh"));
    ModalWatch watch;

    disc.rightClick(1);
    QTRY_VERIFY(disc.find<QMenu>("PopupMenu1")->isVisible());
    QTest::keyClick(disc.find<QMenu>("PopupMenu1"), Qt::Key(key));
    // Nothing has run yet: the operation waits for the event loop, after the menu closed.
    QCOMPARE(disc.started(), QStringList());
    QCOMPARE(watch.seen, QStringList());

    // Polling runs the event loop, which is what lets the queued operation start.
    QTRY_COMPARE(disc.started(), started);
    QTRY_COMPARE(watch.seen, seen);
    QVERIFY(!disc.find<QMenu>("PopupMenu1")->isVisible());
    QCOMPARE(disc.form->table().position(), 1);
}

void DiscContentTest::menuItemsWithoutTheirFiles_data()
{
    QTest::addColumn<QStringList>("files"); // on the disc besides the catalog
    QTest::addColumn<QStringList>("items"); // "name: tool tip" of each greyed-out item

    const QString noPicture =
        QStringLiteral("Bild: Kein Bild auf der CD: <disc>/share/Screens/BETA.gif");
    // The text item names the path without an extension and lists the three that are looked for.
    const QString noText = QStringLiteral(
        "Text: Keine Beschreibung auf der CD: <disc>/share/Texte/BETA (.txt, .hlp oder .wri)");
    // PFAD is "\PROGS\BETA\setup.sh /Q" in the test: the tip shows the path in the disc's
    // spelling, without the option.
    const QString noInstaller = QStringLiteral(
        "Installieren1: Kein Installationsprogramm auf der CD: <disc>/PROGS/BETA/setup.sh");
    QTest::newRow("everything there")
        << QStringList{"share/Screens/BETA.gif", "share/Texte/BETA.wri", "PROGS/BETA/setup.sh"}
        << QStringList();
    QTest::newRow("nothing there") << QStringList() << QStringList{noPicture, noText, noInstaller};
    // A folder alone enables nothing; the file itself has to be there.
    QTest::newRow("folders, no files")
        << QStringList{"share/Screens/", "share/Texte/", "PROGS/BETA/"}
        << QStringList{noPicture, noText, noInstaller};
    // One of the three description types is enough for the text item.
    QTest::newRow("a help file only")
        << QStringList{"share/Texte/BETA.hlp"} << QStringList{noPicture, noInstaller};
}

// The menu greys out what the right-clicked entry lacks on the disc, and says why in the
// item's tool tip, each time it opens.
void DiscContentTest::menuItemsWithoutTheirFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, items);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("ALPHA"),
                           QStringLiteral("\\PROGS\\ALPHA\\setup.sh")),
                     entry(QStringLiteral("Beta"), QStringLiteral("BETA"),
                           QStringLiteral("\\PROGS\\BETA\\setup.sh /Q"))});
    for (const QString& file : files)
        disc.add(file);
    // Alpha has all three files in every row, so its menu is fully enabled whatever Beta lacks.
    disc.addScreenshot(QStringLiteral("ALPHA"), QSize(20, 10));
    disc.add(QStringLiteral("share/Texte/ALPHA.txt"));
    disc.add(QStringLiteral("PROGS/ALPHA/setup.sh"));
    auto* menu = disc.find<QMenu>("PopupMenu1");
    // QMenu shows no tool tips unless told to, and the reasons would then stay unseen.
    QVERIFY(menu->toolTipsVisible());
    const auto greyedOut = [&] {
        QStringList seen;
        for (const char* name : {"Bild", "Text", "Installieren1"}) {
            const auto* action = menu->findChild<QAction*>(QLatin1String(name));
            if (!action->isEnabled())
                seen << QLatin1String(name) + QStringLiteral(": ") +
                            disc.onDisc({action->toolTip()}).constFirst();
            else if (!action->toolTip().isEmpty() && action->toolTip() != action->iconText())
                seen << QLatin1String(name) + QStringLiteral(" enabled, yet: ") + action->toolTip();
        }
        return seen;
    };

    disc.rightClick(1);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(greyedOut(), items);
    menu->close();

    // The next entry's menu is its own.
    disc.rightClick(0);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(greyedOut(), QStringList());
    menu->close();
}

void DiscContentTest::menuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");

    QTest::newRow("Menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << true;
    // F10 without Shift must not open it.
    QTest::newRow("F10 alone") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << false;
}

// The keyboard opens the menu at the current row.
void DiscContentTest::menuKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QString()),
                     entry(QStringLiteral("Beta"), QString()),
                     entry(QStringLiteral("Gamma"), QString())});
    disc.select(1);
    // The key goes to the list, whose current row was set to 1 by the selection above.
    disc.list()->setFocus();

    QTest::keyClick(disc.list(), Qt::Key(key), modifiers);

    QMenu* menu = disc.find<QMenu>("PopupMenu1");
    QCOMPARE(menu->isVisible(), opens);
    QCOMPARE(disc.form->table().position(), 1);
    if (opens) {
        // With the keyboard there is no mouse position to go by, so the menu opens at the middle
        // of the current row.
        QCOMPARE(menu->pos(), disc.list()->mapToGlobal(disc.list()->rowRect(1).center()));
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
    }
    QCOMPARE(disc.started(), QStringList());
}

void DiscContentTest::rightClickSelectsAndOpens()
{
    DiscWindow disc({entry(QStringLiteral("Alpha"), QString()),
                     entry(QStringLiteral("Beta"), QString()),
                     entry(QStringLiteral("Gamma"), QString())});
    QMenu* menu = disc.find<QMenu>("PopupMenu1");

    disc.rightClick(2);

    // The press itself selects the row, so the position is checked at once and only the menu is
    // waited for.
    QCOMPARE(disc.form->table().position(), 2);
    QCOMPARE(disc.find<DataLabel>("TextNAME2")->text(), QStringLiteral("Gamma"));
    QTRY_VERIFY(menu->isVisible());
    QStringList items;
    const auto actions = menu->actions();
    for (const QAction* action : actions)
        items << action->objectName() + u'=' + action->text();
    // All the menu holds, in order. The object names are those by which menuItemsWithoutTheirFiles
    // finds the items, and the marked letters are the keys menuItems presses.
    QCOMPARE(items, (QStringList{"Bild=&Bild anzeigen", "Text=&Text lesen",
                                 "Installieren1=&Installieren"}));
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    // Leaving the menu with Escape runs none of its operations.
    QCOMPARE(disc.started(), QStringList());
}

void DiscContentTest::noMenuWithoutEntry_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");

    // The list has three entries, rows 0 to 2, so row 3 is empty space.
    QTest::newRow("below the last entry") << 0 << 3;
    // None of the three entries belongs to the second tab, so even the first row is empty.
    QTest::newRow("empty view") << 1 << 0;
}

void DiscContentTest::noMenuWithoutEntry()
{
    QFETCH(int, tab);
    QFETCH(int, row);

    DiscWindow disc({entry(QStringLiteral("Alpha"), QString()),
                     entry(QStringLiteral("Beta"), QString()),
                     entry(QStringLiteral("Gamma"), QString())});
    disc.select(1);
    disc.find<MultiRowTabControl>("TabControl1")
        ->setCurrentIndex(tab); // emits nothing: as a user's change would
    // The change of tab announces nothing, so the filter has to be applied here for the list to
    // follow it.
    disc.form->applyFilter();
    // Taken after filtering, which may itself move the table; only the clicks and keys below must
    // leave it alone.
    const int position = disc.form->table().position();

    disc.rightClick(row);
    disc.list()->setFocus();
    // Pressed only in the empty view: on the first tab row 1 is still current, and the key would
    // rightly open its menu, as menuKeys shows.
    if (tab != 0)
        QTest::keyClick(disc.list(), Qt::Key_Menu);
    // Gives a menu that was requested but not yet opened the chance to appear before its absence
    // is checked.
    QCoreApplication::processEvents();

    QVERIFY(!disc.find<QMenu>("PopupMenu1")->isVisible());
    QCOMPARE(disc.form->table().position(), position);
}

void DiscContentTest::errorsReachTheExceptionBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("noDisc");
    QTest::addColumn<QStringList>("seen");

    // The exception's text has no full stop; the exception box adds one, here as in the next row.
    QTest::newRow("Bild, no screenshot")
        << int(Qt::Key_B) << false
        << QStringList{
               "Veltrana|Datei <disc>/share/Screens/GONE.gif kann nicht geöffnet werden.|OK"};
    // Number 21 is the code for a drive that is not ready, thrown by NoDiscCurrentDirectory when
    // the texts folder is entered.
    QTest::newRow("Text, no disc")
        << int(Qt::Key_T) << true << QStringList{"Veltrana|E/A-Fehler 21.|OK"};
    // The installer handles this failure itself: its own message, titled "Fehler", appears in
    // place of the exception box.
    QTest::newRow("Installieren, no disc")
        << int(Qt::Key_I) << true << QStringList{"Fehler|Programm wurde nicht gefunden!|OK"};
}

// Errors of the operations started from the menu go where every handler's errors go. The
// files are there when the menu opens; the screenshot is gone when it is chosen.
void DiscContentTest::errorsReachTheExceptionBox()
{
    QFETCH(int, key);
    QFETCH(bool, noDisc);
    QFETCH(QStringList, seen);

    // Declared ahead of the window, which may use it until it is destroyed.
    NoDiscCurrentDirectory failing;
    DiscWindow disc({entry(QStringLiteral("Alpha"), QStringLiteral("GONE"),
                           QStringLiteral("\\PROGS\\GONE\\setup.sh"))},
                    noDisc ? &failing : nullptr);
    // All three files exist when the menu opens, or the item would be greyed out and its key would
    // do nothing.
    disc.add(QStringLiteral("share/Texte/GONE.txt"));
    disc.add(QStringLiteral("share/Screens/GONE.gif"));
    disc.add(QStringLiteral("PROGS/GONE/setup.sh"));
    ModalWatch watch;

    disc.rightClick(0);
    QTRY_VERIFY(disc.find<QMenu>("PopupMenu1")->isVisible());
    // Removed while the menu is already open, so its item stays enabled and the operation itself
    // runs into the lost file.
    QVERIFY(QFile::remove(disc.root() + QStringLiteral("/share/Screens/GONE.gif")));
    QTest::keyClick(disc.find<QMenu>("PopupMenu1"), Qt::Key(key));

    // The operation runs from the event loop, where no test code could catch its exception; the
    // box recorded by the watch is the evidence.
    QTRY_COMPARE(disc.onDisc(watch.seen), seen);
    QCOMPARE(disc.started(), QStringList());
}

int main(int argc, char* argv[])
{
    // The placements of the picture window are stated for an 800 x 600 screen.
    QTemporaryDir config;
    // Has to come before QApplication, which sets up its platform and screens while it is
    // constructed. That is why this test has a main of its own and not QTEST_MAIN.
    if (!useOffscreenScreen(config, 800, 600))
        return 1;
    QApplication app(argc, argv);
    DiscContentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DiscContentTest.moc"

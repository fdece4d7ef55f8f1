/*
 * Tests the frameless modal picture window together with the GIF loading and the centring rule it
 * relies on. Placement is computed for a fixed 800 x 600 screen, which main() sets up before the
 * application exists. Loading tests write a GIF to a temporary folder, usually with GifWriter,
 * read it back through GifPicture and compare sizes, pixels or the error text. Window tests reach
 * the image control by its object name and check what it shows, how the window closes and where it
 * appears on its first and later showings.
 */
#include "ui/PictureWindow.h"

#include "generators/gifwriter/GifWriter.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/GifPicture.h"
#include "ui/ScreenCentring.h"
#include "ui/widgets/ImageControl.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <sys/stat.h>

namespace {

// A failed check returns from this helper only: the test is marked as failed, but its caller goes
// on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

QImage filled(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

using Make = std::function<void(const QString& path)>;

} // namespace

// Lets the type be a column of test data. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(ScreenCentring::Overhang)

class PictureWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void initTestCase();
    void placement_data();
    void placement();
    void windowAtCreation();
    void firstShowingKeepsTheWindowOnTheScreen();
    void escapeAndClickClose_data();
    void escapeAndClickClose();
    void pictureIsDrawnCentredUnstretched();
    void loadsTheLogicalScreen();
    void zeroLogicalScreen();
    void largestScreenLoads();
    void animationPlaysWhileShown();
    void decodesWhatTheWriterWrote();
    void loadFailures_data();
    void loadFailures();
};

// Runs before all the tests; if it fails, Qt Test runs none of them, so a wrong screen size is
// reported once, here.
void PictureWindowTest::initTestCase()
{
    // main() gives the offscreen platform an 800 x 600 screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
}

void PictureWindowTest::placement_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<ScreenCentring::Overhang>("overhang");
    QTest::addColumn<QPoint>("topLeft");

    const auto both = ScreenCentring::Overhang::BothEdges;
    const auto farOnly = ScreenCentring::Overhang::FarEdgeOnly;
    QTest::newRow("640x480") << QSize(640, 480) << both << QPoint(80, 60);
    QTest::newRow("640x480 first") << QSize(640, 480) << farOnly << QPoint(80, 60);
    // Odd remainders are cut towards zero: (800 - 641) / 2 = 79.5 gives 79, and (600 - 481) / 2 =
    // 59.5 gives 59.
    QTest::newRow("641x481") << QSize(641, 481) << both << QPoint(79, 59);
    // The two modes differ only for a window larger than the screen. (800 - 900) / 2 = -50 is kept
    // when both edges may overhang, and becomes 0 when only the far edge may.
    QTest::newRow("900x700 first") << QSize(900, 700) << farOnly << QPoint(0, 0);
    QTest::newRow("900x700 later") << QSize(900, 700) << both << QPoint(-50, -50);
    // Cutting towards zero applies to negative values too: (800 - 901) / 2 = -50.5 gives -50,
    // where rounding down would give -51.
    QTest::newRow("901 wide later") << QSize(901, 600) << both << QPoint(-50, 0);
    // Each axis is treated on its own: the width overhangs and starts at 0, while the height fits
    // and is centred at (600 - 100) / 2 = 250.
    QTest::newRow("901 wide first") << QSize(901, 100) << farOnly << QPoint(0, 250);
    QTest::newRow("taller only, first") << QSize(100, 1024) << farOnly << QPoint(350, 0);
}

void PictureWindowTest::placement()
{
    QFETCH(QSize, window);
    QFETCH(ScreenCentring::Overhang, overhang);
    QFETCH(QPoint, topLeft);

    QCOMPARE(ScreenCentring::topLeft(window, QRect(0, 0, 800, 600), overhang), topLeft);
}

void PictureWindowTest::windowAtCreation()
{
    PictureWindow window;

    QCOMPARE(window.objectName(), QStringLiteral("Bildanzeige"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Bildanzeige"));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window.isVisible());
    QCOMPARE(window.size(), QSize(640, 480));
    QVERIFY(window.isMarkedToCentre());
    // The image control must be the only child widget, so nothing else can cover the picture or
    // take its clicks.
    QCOMPARE(window.findChildren<QWidget*>(),
             QList<QWidget*>{control<ImageControl>(window, "Bildfenster")});
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->objectName(),
             QStringLiteral("Bildfenster"));
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->geometry(), QRect(0, 0, 640, 480));
    QVERIFY(control<ImageControl>(window, "Bildfenster")->picture().isNull());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.grab().toImage().pixelColor(320, 240), QColor(Qt::white));
}

// The first showing moves a window larger than the screen to the top-left corner; a later one
// keeps the place it is given, negative or not.
void PictureWindowTest::firstShowingKeepsTheWindowOnTheScreen()
{
    PictureWindow window;
    window.resize(900, 700);
    window.move(-50, -50);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.geometry(), QRect(0, 0, 900, 700));
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->geometry(), QRect(0, 0, 900, 700));
    // The first showing uses up the mark, which is why the second one below leaves the position
    // alone.
    QVERIFY(!window.isMarkedToCentre());

    window.hide();
    window.move(-50, -50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pos(), QPoint(-50, -50));
}

void PictureWindowTest::escapeAndClickClose_data()
{
    QTest::addColumn<QSize>("size"); // of the picture, and so of the window
    QTest::addColumn<int>("key");    // that closes it; 0: a click at `at` does
    QTest::addColumn<QPoint>("at");

    QTest::newRow("Escape, 1x1") << QSize(1, 1) << int(Qt::Key_Escape) << QPoint();
    QTest::newRow("Escape, 640x480") << QSize(640, 480) << int(Qt::Key_Escape) << QPoint();
    QTest::newRow("click, 1x1") << QSize(1, 1) << 0 << QPoint(0, 0);
    QTest::newRow("click, 640x480 corner") << QSize(640, 480) << 0 << QPoint(639, 479);
}

// The window is modal and has no frame: a keyboard user has Escape alone to close it, and the
// window is given the keyboard when it shows so that Escape reaches it. Enter does nothing.
void PictureWindowTest::escapeAndClickClose()
{
    QFETCH(QSize, size);
    QFETCH(int, key);
    QFETCH(QPoint, at);

    // A second visible window shows that the dialog is modal, and receives the keys if no window
    // has the keyboard.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    PictureWindow window;
    window.setPicture(
        GifPicture::fromData(GifWriter::solid(size, 0xff0000), QStringLiteral("ABC.gif")));
    window.resize(size);
    // The results are kept in flags and checked after exec(): a failing QVERIFY inside the
    // callback would only leave the callback, with the dialog still open and exec() waiting.
    bool focused = false;
    bool stayedOpen = false;
    bool otherBlocked = false;
    bool closed = false;
    // Queued before exec(), which does not return while the dialog is open; the callback runs in
    // the event loop that exec() starts.
    QTimer::singleShot(0, &window, [&] {
        // Keys go where the user's would: to the window that has the keyboard.
        focused = QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == window.windowHandle(); });
        QWindow* keyboard =
            QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : other.windowHandle();
        QTest::keyClick(keyboard, Qt::Key_Return);
        stayedOpen = window.isVisible();
        otherBlocked = QApplication::activeModalWidget() == &window;
        if (key != 0)
            QTest::keyClick(keyboard, Qt::Key(key));
        else
            QTest::mouseClick(control<ImageControl>(window, "Bildfenster"), Qt::LeftButton, {}, at);
        closed = !window.isVisible();
        if (!closed)
            window.reject(); // lets a failing test go on
    });

    const int result = window.exec();

    QVERIFY(focused);
    QVERIFY(stayedOpen);
    QVERIFY(otherBlocked);
    QVERIFY(closed);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!QApplication::activeModalWidget());
}

void PictureWindowTest::pictureIsDrawnCentredUnstretched()
{
    PictureWindow window;
    control<ImageControl>(window, "Bildfenster")->setPicture(filled(100, 50, Qt::red));
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The picture of 100 x 50 leaves 50 pixels at the left and right and 25 above and below, so it
    // covers x 50 to 149 and y 25 to 74. The points checked are two of its corners and the pixels
    // just outside each edge.
    const QImage shown = window.grab().toImage();
    QCOMPARE(shown.pixelColor(50, 25), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(149, 74), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(49, 25), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(150, 74), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(100, 24), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(100, 75), QColor(Qt::white));
}

// The window takes the logical screen's size, not the frame's.
void PictureWindowTest::loadsTheLogicalScreen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC.gif"));
    // The frame needs 4 * 2 = 8 indices, all of colour 1, blue. It covers x 10 to 13 and y 20 to
    // 21, so the pixel read below lies inside it.
    writeFile(path, GifWriter(QSize(300, 200), {0xffffff, 0x0000ff})
                        .addFrame(QRect(10, 20, 4, 2), QByteArray(8, '\1'))
                        .data());

    const GifPicture picture = GifPicture::load(path);

    QCOMPARE(picture.size(), QSize(300, 200));
    QCOMPARE(picture.image().size(), QSize(300, 200));
    QCOMPARE(picture.image().pixelColor(11, 21), QColor(Qt::blue));
}

// A 0 x 0 logical screen would give a window that cannot be seen or clicked, so the modal
// window could not be closed: the images' extent stands in for it.
void PictureWindowTest::zeroLogicalScreen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC.gif"));
    writeFile(path, GifWriter(QSize(0, 0), {0xffffff, 0x0000ff})
                        .addFrame(QRect(10, 5, 40, 30), QByteArray(1200, '\1'))
                        .data());

    // The extent is measured from the origin, so the frame's offset counts: 10 + 40 = 50 and 5 +
    // 30 = 35.
    QCOMPARE(GifPicture::load(path).size(), QSize(50, 35));
}

// The decoding limit's largest screen is one that Qt's reader still allocates.
void PictureWindowTest::largestScreenLoads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC.gif"));
    // At four bytes a pixel this screen takes 8192 * 4096 * 4 bytes, or 128 MiB. The small frame
    // sits in the far corner, so the last pixel shows that the whole area is there.
    writeFile(path, GifWriter(QSize(8192, 4096), {0xffffff, 0x0000ff})
                        .addFrame(QRect(8190, 4094, 2, 2), QByteArray(4, '\1'))
                        .data());

    const GifPicture picture = GifPicture::load(path);

    QCOMPARE(picture.size(), QSize(8192, 4096));
    QCOMPARE(picture.image().pixelColor(8191, 4095), QColor(Qt::blue));
}

// Many colours and more pixels than one code table holds: the writer's compression and the
// decoder agree pixel for pixel.
void PictureWindowTest::animationPlaysWhileShown()
{
    QTemporaryDir dir;
    const QString still = dir.filePath(QStringLiteral("still.gif"));
    const QString animated = dir.filePath(QStringLiteral("animated.gif"));
    writeFile(still, GifWriter::solid(QSize(8, 8), 0xff0000));
    writeFile(animated, GifWriter(QSize(8, 8), {0xff0000, 0x0000ff})
                            .addFrame(QRect(0, 0, 8, 8), QByteArray(64, '\0'), 10)
                            .addFrame(QRect(0, 0, 8, 8), QByteArray(64, '\1'), 10)
                            .data());
    QVERIFY(GifPicture::load(still).animation().isEmpty());
    const GifPicture picture = GifPicture::load(animated);
    QVERIFY(!picture.animation().isEmpty());

    PictureWindow window;
    control<ImageControl>(window, "Bildfenster")
        ->setAnimatedPicture(picture.image(), picture.animation());
    window.resize(8, 8);
    // picture() is the still image and keeps the first frame, also while the animation runs;
    // shownImage() is what changes with it.
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->picture().pixelColor(0, 0),
             QColor(Qt::red));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTRY_COMPARE(control<ImageControl>(window, "Bildfenster")->shownImage().pixelColor(0, 0),
                 QColor(Qt::blue));
    // Red after blue can only come from going round to the first frame, so the animation has to
    // repeat.
    QTRY_COMPARE(control<ImageControl>(window, "Bildfenster")->shownImage().pixelColor(0, 0),
                 QColor(Qt::red)); // again
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->picture().pixelColor(0, 0),
             QColor(Qt::red));

    // A still picture ends the animation.
    control<ImageControl>(window, "Bildfenster")->setPicture(GifPicture::load(still).image());
    QVERIFY(!control<ImageControl>(window, "Bildfenster")->isAnimated());
    QCOMPARE(control<ImageControl>(window, "Bildfenster")->shownImage().pixelColor(0, 0),
             QColor(Qt::red));
}

void PictureWindowTest::decodesWhatTheWriterWrote()
{
    QList<quint32> palette;
    // Red equals the index, so no two entries are the same and a wrong index always shows as a
    // wrong colour. Entry 1, for example, is 0x01fe07.
    for (quint32 i = 0; i < 256; ++i)
        palette.append(i << 16 | (255 - i) << 8 | (i * 7 & 0xff));
    const QSize size(1280, 1024);
    QByteArray indices(qsizetype(size.width()) * size.height(), '\0');
    // Runs of 7 equal pixels, shifted from line to line, mix repetition with change. At x = 14 and
    // y = 11 the index is 2 + 11 = 13.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            indices[qsizetype(y) * size.width() + x] =
                static_cast<char>((x / 7 + y * y / 11) & 0xff);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.gif"));
    writeFile(path, GifWriter(size, palette).addFrame(QRect(QPoint(0, 0), size), indices).data());

    // The comparison below reads each line as 32 bit pixels, whatever format the decoder returned.
    const QImage image = GifPicture::load(path).image().convertToFormat(QImage::Format_RGB32);

    QCOMPARE(image.size(), size);
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Without the cast to unsigned char, indices above 127 could turn negative where char
            // is signed.
            const auto index =
                static_cast<unsigned char>(indices.at(qsizetype(y) * size.width() + x));
            // The mask drops the top byte, which the palette entries leave at 0.
            if ((line[x] & 0xffffff) != palette.at(index))
                ++wrong;
        }
    }
    QCOMPARE(wrong, 0);
}

void PictureWindowTest::loadFailures_data()
{
    QTest::addColumn<Make>("make"); // makes the entry at the path it is given
    QTest::addColumn<QString>("message");

    // The data is captured by value because the row is run later, when the local variables of this
    // function are gone.
    const auto file = [](const QByteArray& data) {
        return Make([data](const QString& path) { writeFile(path, data); });
    };
    // The folder is created only when the row runs, so <path> holds its place until loadFailures()
    // puts in the real path.
    const QString openFailed = QStringLiteral("Datei <path> kann nicht geöffnet werden");
    const QString tooLarge = QStringLiteral("Datei <path> enthält ein zu großes Bild");
    const QByteArray gif = GifWriter::solid(QSize(40, 30), 0x00ff00);
    QTest::newRow("missing") << Make([](const QString&) {}) << openFailed;
    QTest::newRow("folder") << Make([](const QString& path) { QVERIFY(QDir().mkdir(path)); })
                            << openFailed;
    // Opened as a file, either would hold the window for ever: no one writes to the FIFO, and
    // the device never ends.
    QTest::newRow("fifo") << Make([](const QString& path) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }) << openFailed;
    QTest::newRow("link to a device") << Make([](const QString& path) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }) << openFailed;
    // Starts with a valid GIF, so that only the size can be the reason for refusal. resize()
    // extends the file to one byte over the limit without writing that much data.
    QTest::newRow("larger than the maximum") << Make([gif](const QString& path) {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.write(gif) == gif.size());
        QVERIFY(sparse.resize(GifPicture::maximumFileSize + 1));
    }) << QStringLiteral("Datei <path> ist zu groß");
    // The entry is named ABC.gif in each row, so this one and the next must be refused by their
    // content, not by their name.
    QTest::newRow("bitmap") << file(encoded(filled(4, 4, Qt::red), "BMP"))
                            << QStringLiteral("Invalid GIF signature");
    QTest::newRow("png") << file(encoded(filled(4, 4, Qt::red), "PNG"))
                         << QStringLiteral("Invalid GIF signature");
    QTest::newRow("empty file") << file(QByteArray("", 0))
                                << QStringLiteral("Invalid GIF signature");
    QTest::newRow("truncated") << file(gif.left(gif.size() - 4))
                               << QStringLiteral("Premature end of GIF data");
    // Keeps the 13 bytes of GIF signature and screen descriptor and 6 bytes for two colours, then
    // ends the file with the GIF trailer ';'. The structure is complete but holds no frame.
    QTest::newRow("no image") << file(gif.left(13 + 6) + ';')
                              << QStringLiteral("Unable to read image data");
    // Only four indices are supplied, so the refusal must come from the declared size and not from
    // the amount of data.
    QTest::newRow("image declares 65535 x 65535")
        << file(GifWriter(QSize(640, 480), {0, 0xffffff})
                    .addMismatchedFrame(QRect(0, 0, 65535, 65535), QByteArray(4, '\1'))
                    .data())
        << tooLarge;
    // The reverse case: 16 x 16 needs 256 indices, but the data holds 2,000,000, so checking the
    // declared size would not be enough.
    QTest::newRow("small image decodes to many pixels")
        << file(GifWriter(QSize(16, 16), {0, 0xffffff})
                    .addMismatchedFrame(QRect(0, 0, 16, 16), QByteArray(2000000, '\0'))
                    .data())
        << tooLarge;
    // Each frame is decoded at its animation step: a late one is refused as well.
    QTest::newRow("late frame of an animation")
        << file(GifWriter(QSize(64, 64), {0, 0xffffff})
                    .addFrame(QRect(0, 0, 64, 64), QByteArray(4096, '\1'), 10)
                    .addFrame(QRect(0, 0, 64, 64), QByteArray(4096, '\0'), 10)
                    .addMismatchedFrame(QRect(0, 0, 4096, 4096), QByteArray(4, '\1'))
                    .data())
        << tooLarge;
}

void PictureWindowTest::loadFailures()
{
    QFETCH(Make, make);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC.gif"));
    make(path);

    message.replace(QStringLiteral("<path>"), path);
    try {
        // Expected to throw; if it returns, the next line fails the test.
        GifPicture::load(path);
        QFAIL("no error");
    } catch (const std::exception& e) {
        // The messages contain umlauts, so what() is read as UTF-8.
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

int main(int argc, char* argv[])
{
    // The placements of the picture window are stated for an 800 x 600 screen.
    QTemporaryDir config;
    // Must come before QApplication, which picks its platform and screens when it is constructed;
    // this is also why QTEST_MAIN is not used here. The folder is declared first and so outlives
    // the application.
    if (!useOffscreenScreen(config, 800, 600))
        return 1;
    QApplication app(argc, argv);
    PictureWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PictureWindowTest.moc"

#include "tests/support/MainWindowFixture.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// Runs with QT_SCALE_FACTOR=2: every logical pixel is two device pixels each way.
class MainWindowHiDpiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }
    void init() { failOnUnexpectedWarnings(); }
    void layoutInLogicalPixels();
    void bannerDrawnForTheRatio();
    void iconForTheRatio();
    void textIsSharp();
};

namespace {
// Aligned 2 x 2 blocks of `box` (in logical pixels) whose four device pixels are not all alike:
// a picture enlarged from ratio 1 has none.
int finerThanLogical(const QImage& image, const QRect& box)
{
    int blocks = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb corner = image.pixel(2 * x, 2 * y);
            if (image.pixel(2 * x + 1, 2 * y) != corner ||
                image.pixel(2 * x, 2 * y + 1) != corner ||
                image.pixel(2 * x + 1, 2 * y + 1) != corner)
                ++blocks;
        }
    }
    return blocks;
}
} // namespace

void MainWindowHiDpiTest::layoutInLogicalPixels()
{
    MainWindowFixture window(MainWindowFixture::numbered(9));
    MainWindow& form = *window.form;
    QCOMPARE(form.devicePixelRatioF(), 2.0);
    QCOMPARE(form.size(), QSize(576, 364));
    QCOMPARE(control<CatalogList>(form, "DBCtrlGrid1")->panelSize(), QSize(294, 42));
    QCOMPARE(control<DataLabel>(form, "TextNAME2")->geometry(), QRect(0, 32, 257, 25));

    const QPixmap grabbed = form.grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    const QImage image = grabbed.toImage();
    QCOMPARE(image.size(), QSize(1152, 728));

    // The selected row and the white rows below it, as at ratio 1, in device pixels.
    const QPoint list = control<CatalogList>(form, "DBCtrlGrid1")->mapTo(&form, QPoint(0, 0));
    const QColor infoBk = QApplication::palette().color(QPalette::ToolTipBase);
    QCOMPARE(image.pixelColor(2 * (list + QPoint(291, 20))), infoBk);
    QCOMPARE(image.pixelColor(2 * (list + QPoint(291, 62))), QColor(Qt::white));
    QCOMPARE(image.pixelColor(2 * (list + QPoint(291, 230)) + QPoint(1, 1)), QColor(Qt::white));
    // The window's button face right of the buttons.
    const QPoint panel3 = control<QFrame>(form, "Panel3")->pos();
    QCOMPARE(image.pixelColor(2 * (panel3 + QPoint(150, 15))),
             form.palette().color(QPalette::Window));
}

void MainWindowHiDpiTest::bannerDrawnForTheRatio()
{
    MainWindowFixture window(MainWindowFixture::numbered(3));
    const QImage image = window.form->grab().toImage();
    const QImage twice(QStringLiteral(":/images/banner@2x.bmp"));
    const QImage once(QStringLiteral(":/images/banner.bmp"));
    QCOMPARE(twice.size(), 2 * once.size());
    QCOMPARE(window.find<QLabel>("Image1")->pixmap().devicePixelRatio(), 2.0);

    // Unscaled from the top-left corner of Image1, which stands at (1, 1), wherever no title
    // covers it: every device pixel is the larger picture's own.
    for (const QPoint p : {QPoint(2, 2), QPoint(121, 81), QPoint(800, 90), QPoint(1149, 95)})
        QCOMPARE(image.pixelColor(p), twice.pixelColor(p - QPoint(2, 2)));
    QVERIFY(finerThanLogical(image, QRect(1, 1, 90, 47)) > 100);
}

void MainWindowHiDpiTest::iconForTheRatio()
{
    MainWindowFixture window(MainWindowFixture::numbered(3));
    const QPixmap icon = window.form->windowIcon().pixmap(QSize(32, 32), 2.0);
    QCOMPARE(icon.devicePixelRatio(), 2.0);
    QCOMPARE(icon.size(), QSize(64, 64));
    const QImage twice(QStringLiteral(":/images/icon@2x.ico"));
    QCOMPARE(twice.size(), QSize(64, 64));
    const QImage shown = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage made = twice.convertToFormat(QImage::Format_ARGB32);
    for (const QPoint p : {QPoint(32, 10), QPoint(14, 40), QPoint(50, 33), QPoint(0, 0)})
        QCOMPARE(shown.pixelColor(p), made.pixelColor(p));
}

void MainWindowHiDpiTest::textIsSharp()
{
    MainWindowFixture window(MainWindowFixture::numbered(3));
    MainWindow& form = *window.form;
    const QImage image = form.grab().toImage();
    // The heading, the description and a row's name are drawn at the device's resolution.
    for (const QWidget* text : {static_cast<QWidget*>(control<DataLabel>(form, "TextNAME2")),
                                static_cast<QWidget*>(control<DataLabel>(form, "TextBESCHR")),
                                static_cast<QWidget*>(control<DataLabel>(form, "TextNAME"))}) {
        const QRect box = QRect(text->mapTo(&form, QPoint(0, 0)), text->size()) & form.rect();
        QVERIFY2(finerThanLogical(image, box) > 20, qPrintable(text->objectName()));
    }
}

QTEST_MAIN(MainWindowHiDpiTest)
#include "MainWindowHiDpiTest.moc"

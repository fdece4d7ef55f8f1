#include "tests/support/UnexpectedWarnings.h"

#include <QImage>
#include <QTest>

// The desktop icons the build draws, one per size of the icon theme.
class HicolorIconsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void icon_data();
    void icon();
};

void HicolorIconsTest::icon_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

// A round disc with a hole: clear in the corners and the centre, solid on the silver ring.
void HicolorIconsTest::icon()
{
    QFETCH(int, size);
    const QString path =
        QStringLiteral(VELTRANA_HICOLOR_DIR) + QStringLiteral("/%1x%1/apps/veltrana.png").arg(size);
    QImage image;
    QVERIFY2(image.load(path), qPrintable(path));

    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 0);
    const int ring = size / 2 + size * 10 / 32;
    QCOMPARE(qAlpha(image.pixel(ring, size / 2)), 255);
    QVERIFY(qGray(image.pixel(ring, size / 2)) > 0x48);
}

QTEST_MAIN(HicolorIconsTest)
#include "HicolorIconsTest.moc"

/*
 * Checks how a one-line label places its text, by painting it into one image, drawing the expected
 * result with plain QPainter calls into another and comparing the two pixel by pixel. Text that
 * fits follows the label's alignment; text wider than the box starts at the left edge and is cut
 * at the right, even when centring was asked for.
 */
#include "ui/widgets/DataLabel.h"

#include "tests/support/UnexpectedWarnings.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

class DataLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void singleLine_data();
    void singleLine();
};

void DataLabelTest::singleLine_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("centred"); // else from the left edge and cut at the right

    const int centre = Qt::AlignHCenter;
    const int left = Qt::AlignLeft;
    QTest::newRow("centred, fits") << centre << "Aquarium" << true;
    QTest::newRow("centred, too wide") << centre << "Bildschirmschoner Aquarium" << false;
    QTest::newRow("left, too wide") << left << "Bildschirmschoner Aquarium" << false;
}

void DataLabelTest::singleLine()
{
    QFETCH(int, alignment);
    QFETCH(QString, text);
    QFETCH(bool, centred);

    // The detail panel's heading: 21 px bold in a box 257 px wide.
    DataLabel label;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(21);
    font.setBold(true);
    label.setFont(font);
    label.setAlignment(static_cast<Qt::Alignment>(alignment));
    const QRect box(10, 0, 257, 25);
    // The box covers columns 10 to 266 and the image is 277 wide, which leaves 10 white columns on
    // either side where text running out of the box would show.
    QImage image(box.right() + 11, box.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        label.paintText(painter, box, text);
    }

    // The same text drawn plainly, from the box's left edge or centred in it.
    QImage expected(image.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setClipRect(box);
        // Both images use the same font object, so a substitute for Arial changes them alike.
        painter.setFont(font);
        painter.setPen(label.palette().color(QPalette::Active, QPalette::WindowText));
        painter.drawText(
            box, static_cast<int>((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop),
            text);
    }
    QCOMPARE(image, expected);
}

QTEST_MAIN(DataLabelTest)
#include "DataLabelTest.moc"

/*
 * Checks that the thumb of the list's scroll bar can be told from its groove in a light and a dark
 * palette. The test walks the bar through its five positions, grabs it as an image and compares
 * one pixel of the thumb with one of the groove beside it; luminance() turns each colour into a
 * brightness and contrast() the two into a ratio.
 */
#include "ui/widgets/ListScrollBar.h"

#include "tests/support/UnexpectedWarnings.h"

#include <QApplication>
#include <QTest>

#include <cmath>

class ListScrollBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void thumbStandsOut_data();
    void thumbStandsOut();
};

namespace {
// Relative luminance and contrast ratio as accessibility guidelines define them.
double luminance(const QColor& color)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger value goes on top, so the order of the arguments does not matter, and 0.05 keeps
    // the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}
} // namespace

void ListScrollBarTest::thumbStandsOut_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light desktop") << QApplication::palette();
    QTest::newRow("dark desktop") << darkPalette();
}

void ListScrollBarTest::thumbStandsOut()
{
    QFETCH(QPalette, palette);

    // As the list uses it: five positions, a thumb of the style's minimum size.
    ListScrollBar bar(Qt::Vertical);
    bar.setPalette(palette);
    bar.setRange(0, 4);
    bar.setPageStep(0);
    bar.resize(16, 252);
    // Starts above the bar, so that a first thumb at y = 0 passes the check that each position
    // stands lower than the last.
    int previousTop = -1;
    for (int value = 0; value <= 4; ++value) {
        bar.setValue(value);
        const QRect thumb = bar.thumbRect();
        QVERIFY(thumb.top() > previousTop);
        previousTop = thumb.top();

        const QImage image = bar.grab().toImage();
        const QColor thumbColor = image.pixelColor(thumb.center());
        // The groove beside the thumb: below it, or above it at the end.
        const int grooveY = value < 4 ? thumb.bottom() + 12 : thumb.top() - 12;
        const QColor groove = image.pixelColor(thumb.center().x(), grooveY);
        const double ratio = contrast(thumbColor, groove);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 on %2 at %3: %4")
                                              .arg(thumbColor.name(), groove.name())
                                              .arg(value)
                                              .arg(ratio)));
    }
}

QTEST_MAIN(ListScrollBarTest)
#include "ListScrollBarTest.moc"

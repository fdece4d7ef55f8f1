// The yardstick of the start-up benchmark: a Qt Widgets program that shows one window of the
// main window's size with a line of text (so that it loads fonts as any window with text does)
// and does nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Veltrana"));
    window.resize(640, 480);
    window.setWindowTitle(QStringLiteral("Veltrana"));
    window.show();
    return QApplication::exec();
}

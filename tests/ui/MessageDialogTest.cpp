/*
 * Checks that an error box opens centred on the available area of its screen, for short and long
 * texts and for both button sets. Each row sets a watch before the blocking call, reads the
 * geometry inside the watch and compares it after the box has closed.
 */
#include "ui/MessageDialog.h"

#include "tests/support/ModalDialogs.h"
#include "tests/support/UnexpectedWarnings.h"
#include "ui/CatalogStartup.h"

#include <QScreen>
#include <QStyle>
#include <QTest>

class MessageDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnUnexpectedWarnings(); }
    void cleanup();

    void messageDialogIsCentred_data();
    void messageDialogIsCentred();
};

void MessageDialogTest::cleanup()
{
    stopModalWatches();
    consumeEndRequest();
}

void MessageDialogTest::messageDialogIsCentred_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("open-failure question")
        << CatalogStartup::openFailureQuestion(QStringLiteral("/media/cdrom/")) << true;
    // Wider than the box wraps its text, still narrower than the screen: a box wider than the
    // screen is placed by the window system.
    QTest::newRow("long unbreakable path")
        << CatalogStartup::openFailureQuestion(QStringLiteral("/media/") + QString(90, u'x') + u'/')
        << true;
    QTest::newRow("not-found notice") << CatalogStartup::notFoundNotice() << false;
}

void MessageDialogTest::messageDialogIsCentred()
{
    QFETCH(QString, text);
    QFETCH(bool, question);
    QRect frame;
    QRect screen;
    // Has to be set before showError(), which returns only after the box is gone: the callback
    // records both rectangles while the box is up, then closes it. A frame still empty below means
    // that the callback did not run.
    onNextModal([&](QWidget* box) {
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        box->close();
    });

    MessageDialog::showError(text,
                             question ? MessageDialog::Buttons::YesNo : MessageDialog::Buttons::Ok);

    QVERIFY(!frame.isEmpty());
    QCOMPARE(frame, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(), screen));
}

QTEST_MAIN(MessageDialogTest)
#include "MessageDialogTest.moc"

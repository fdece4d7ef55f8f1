#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;

// A window for work that takes a while and whose amount is not known ahead (Wine making its
// prefix, a disc image copied whole): what is being done, the time so far, and where the work
// allows it a button to cancel it. The work ends the window with done().
class WaitWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Cancelling { Allowed, NotAllowed };

    WaitWindow(const QString& text, Cancelling cancelling, QWidget* parent = nullptr);

    static constexpr const char* objectName = "WaitWindow";

Q_SIGNALS:
    void cancelRequested();

protected:
    // Closing the window asks for cancelling as the button does; work that cannot be
    // cancelled keeps its window.
    void reject() override;

private:
    void showElapsed();

    Cancelling m_cancelling;
    QLabel* m_elapsed;
    QElapsedTimer m_clock;
    QTimer m_ticker;
};

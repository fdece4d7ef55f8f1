#pragma once

#include <QObject>

// Enter and keypad Enter on a focused push button click it, as Space does. Qt leaves the two
// keys to buttons that are (auto-)default, which only means something in a dialog; the old
// desktop's buttons took them everywhere. Installed on the application object it serves every
// window, the dialogs included; a button that handles the keys itself keeps doing so.
class PushButtonEnterKey : public QObject
{
    Q_OBJECT

public:
    explicit PushButtonEnterKey(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

#pragma once

#include <QString>
#include <Qt>

class QCheckBox;
class QPushButton;
class QRect;
class QWidget;

// A control as the old forms placed it: a child at a fixed place in its parent, known by its old
// name as its object name.
class PlacedControl
{
public:
    // On: Enter clicks the button while it has the focus, and the dialog's default button
    // otherwise. Off: Enter is left to PushButtonEnterKey, as outside a dialog.
    enum class AutoDefault { Off, On };

    static QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption,
                                   const QRect& box, AutoDefault autoDefault);
    // The state is the stored one: setting it raises no click.
    static QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption,
                               const QRect& box, Qt::CheckState state);
};

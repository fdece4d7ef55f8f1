#pragma once

#include <QString>

#include <memory>

class QMessageBox;

// The standard message dialog of the error kind: caption "Fehler", the stop icon, the text
// word-wrapped beside it (a carriage return breaks the line), centred on the screen.
class MessageDialog
{
public:
    enum class Buttons {
        YesNo, // "&Ja" (default), "&Nein" (Escape)
        Ok,    // "OK", default and Escape
    };
    enum class Answer { Yes, No, Ok };

    // Shows the dialog modally. Only "&Ja" answers Yes; "&Nein", Escape, closing the box and
    // a pending end request answer No (Ok for the single button).
    static Answer showError(const QString& text, Buttons buttons);

    // The dialog itself, not shown; the buttons carry the object names "Yes", "No" and "OK".
    static std::unique_ptr<QMessageBox> createError(const QString& text, Buttons buttons);

    // Adds the one "OK" button of a message box: default and Escape, object name "OK".
    static void addOkButton(QMessageBox& box);

    static constexpr const char* objectName = "MessageDialog";
};

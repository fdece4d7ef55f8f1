/*
 * Pairs an error code with its message: the constructor stores the translated text as UTF-8 for
 * what(), and the code stays available for callers that decide by it.
 */
#include "platform/InOutError.h"

#include <QCoreApplication>

InOutError::InOutError(Code code)
    : std::runtime_error(messageFor(code).toStdString())
    , m_code(code)
{}

QString InOutError::messageFor(Code code)
{
    switch (code) {
    case Code::FileNotFound:
        return QCoreApplication::translate("InOutError", "Datei nicht gefunden");
    case Code::PathNotFound:
        return QCoreApplication::translate("InOutError", "Ungültiger Dateiname");
    case Code::TooManyOpenFiles:
        return QCoreApplication::translate("InOutError", "Zu viele geöffnete Dateien");
    case Code::AccessDenied:
        return QCoreApplication::translate("InOutError", "Dateizugriff verweigert");
    default:
        // The number is the enumerator's value, so NotReady reads "E/A-Fehler 21".
        return QCoreApplication::translate("InOutError", "E/A-Fehler %1")
            .arg(static_cast<int>(code));
    }
}

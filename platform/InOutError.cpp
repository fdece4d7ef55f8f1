#include "platform/InOutError.h"

InOutError::InOutError(Code code)
    : std::runtime_error(messageFor(code).toStdString())
    , m_code(code)
{}

QString InOutError::messageFor(Code code)
{
    switch (code) {
    case Code::FileNotFound:
        return QStringLiteral("Datei nicht gefunden");
    case Code::PathNotFound:
        return QStringLiteral("Ungültiger Dateiname");
    case Code::TooManyOpenFiles:
        return QStringLiteral("Zu viele geöffnete Dateien");
    case Code::AccessDenied:
        return QStringLiteral("Dateizugriff verweigert");
    default:
        return QStringLiteral("E/A-Fehler %1").arg(static_cast<int>(code));
    }
}

#include "platform/InOutError.h"

InOutError::InOutError(int code)
    : std::runtime_error(messageFor(code).toStdString())
    , m_code(code)
{}

QString InOutError::messageFor(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("Datei nicht gefunden");
    case 3:
        return QStringLiteral("Ungültiger Dateiname");
    case 4:
        return QStringLiteral("Zu viele geöffnete Dateien");
    case 5:
        return QStringLiteral("Dateizugriff verweigert");
    default:
        return QStringLiteral("E/A-Fehler %1").arg(code);
    }
}

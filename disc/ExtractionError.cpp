/*
 * Builds an exception's user-visible text once, when it is constructed, and keeps the reason, path
 * and sizes beside it for callers that act on them. The constructor passes its arguments through
 * messageFor, which picks a German source text by reason, translates it and fills in the path.
 * Translation happens at that moment, so what() keeps the language then installed, as UTF-8.
 */
#include "disc/ExtractionError.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// With no translation installed the source text de_DE is itself the locale name, so 1572864 bytes
// (1.5 * 1024 * 1024) become "1,5 MB".
QString sizeText(qint64 bytes)
{
    // The sizes are written as the message's language writes numbers ("1,5 MB", "1.5 MB"),
    // whatever the user's locale for numbers: the translation names the locale.
    //: The locale whose decimal separator the sizes in these messages use.
    return QLocale(QCoreApplication::translate("ExtractionError", "de_DE"))
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// The base class is initialised before the members, so the text is made from the parameters by a
// static function.
ExtractionError::ExtractionError(Reason reason, const QString& path, qint64 neededBytes,
                                 qint64 availableBytes)
    : std::runtime_error(messageFor(reason, path, neededBytes, availableBytes).toStdString())
    , m_reason(reason)
    , m_path(path)
    , m_neededBytes(neededBytes)
    , m_availableBytes(availableBytes)
{}

QString ExtractionError::messageFor(Reason reason, const QString& path, qint64 neededBytes,
                                    qint64 availableBytes)
{
    switch (reason) {
    case Reason::CacheUnusable:
        return QCoreApplication::translate("ExtractionError",
                                           "Der Zwischenspeicher %1 kann nicht angelegt werden.")
            .arg(path);
    case Reason::TooManyEntries:
        return QCoreApplication::translate(
                   "ExtractionError", "Das Abbild %1 ist beschädigt: Der Ordner enthält zu viele "
                                      "Einträge.")
            .arg(path);
    case Reason::ClaimsMoreThanImage:
        return QCoreApplication::translate(
                   "ExtractionError",
                   "Das Abbild %1 ist beschädigt: Seine Dateien sind zusammen größer "
                   "als das Abbild.")
            .arg(path);
    // The three values go into one arg() call, which replaces all markers in a single pass: a path
    // that itself contains "%2" stays as it is.
    case Reason::NoSpace:
        return QCoreApplication::translate(
                   "ExtractionError",
                   "Im Zwischenspeicher %1 ist nicht genug Platz frei: Zum Kopieren "
                   "aus dem Abbild werden %2 gebraucht, frei sind %3.")
            .arg(path, sizeText(neededBytes), sizeText(availableBytes));
    case Reason::WriteFailed:
        return QCoreApplication::translate("ExtractionError",
                                           "Die Datei %1 kann nicht aus dem Abbild kopiert werden.")
            .arg(path);
    }
    return {};
}

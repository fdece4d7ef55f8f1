#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A file that does not exist or cannot be read, or one too large to be read at all; the
// message names the file as the user knows it.
class FileOpenError : public std::runtime_error
{
public:
    enum class Reason { CannotOpen, TooLarge };

    explicit FileOpenError(const QString& path, Reason reason = Reason::CannotOpen)
        : std::runtime_error(messageFor(path, reason).toStdString())
    {}

    static QString messageFor(const QString& path, Reason reason)
    {
        if (reason == Reason::TooLarge)
            return QCoreApplication::translate("FileOpenError", "Datei %1 ist zu groß").arg(path);
        return QCoreApplication::translate("FileOpenError", "Datei %1 kann nicht geöffnet werden")
            .arg(path);
    }
};

#pragma once

#include <QString>

#include <stdexcept>

// A file that does not exist or cannot be read; the message names the file as the user knows it.
class FileOpenError : public std::runtime_error
{
public:
    explicit FileOpenError(const QString& path)
        : std::runtime_error(
              QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(path).toStdString())
    {}
};

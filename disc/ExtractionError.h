#pragma once

#include <QString>

#include <stdexcept>

// Why an entry of a disc image that exists could not be copied out of it into the cache, for the
// user: the program that needed the copy does not start, and the message says why instead of
// naming the entry as missing.
class ExtractionError : public std::runtime_error
{
public:
    enum class Reason {
        CacheUnusable,       // the cache folder cannot be made or is not the user's own
        TooManyEntries,      // more entries below the folder than any disc holds
        ClaimsMoreThanImage, // the files together claim more than the image holds
        NoSpace,             // the copy would not fit on the cache's file system
        WriteFailed,         // a file could not be written (the file system filled up, say)
    };

    // `path` is the cache folder, the image or the file, as the reason has it; the sizes are
    // what the copy needs and what the file system has free (NoSpace).
    ExtractionError(Reason reason, const QString& path, qint64 neededBytes = 0,
                    qint64 availableBytes = 0);

    Reason reason() const { return m_reason; }
    QString path() const { return m_path; }
    qint64 neededBytes() const { return m_neededBytes; }
    qint64 availableBytes() const { return m_availableBytes; }

    // The German text the user sees.
    static QString messageFor(Reason reason, const QString& path, qint64 neededBytes,
                              qint64 availableBytes);

private:
    Reason m_reason;
    QString m_path;
    qint64 m_neededBytes;
    qint64 m_availableBytes;
};

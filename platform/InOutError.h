#pragma once

#include <QString>

#include <stdexcept>

// A failed file-system operation, carrying the operating-system error code in the numbering
// the catalog discs were made for.
class InOutError : public std::runtime_error
{
public:
    // The numbers are the ones Windows uses for the same situation, so a code means the same
    // on both systems. 2 to 5 have German texts; the others are shown as "E/A-Fehler <n>".
    enum class Code {
        FileNotFound = 2,
        PathNotFound = 3,
        TooManyOpenFiles = 4,
        AccessDenied = 5,
        NotReady = 21,         // no medium in the drive
        GeneralFailure = 31,   // anything without a closer match
        FilenameTooLong = 206, // path or a component longer than allowed
        Directory = 267,       // the final component is not a folder
        IoDevice = 1117,       // the medium could not be read
        CantResolve = 1921,    // a loop of symbolic links
    };

    explicit InOutError(Code code);

    Code code() const { return m_code; }

    // The German message the user sees for a code.
    static QString messageFor(Code code);

private:
    Code m_code;
};

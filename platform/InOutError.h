#pragma once

#include <QString>

#include <stdexcept>

// A failed file-system operation, carrying the operating-system error code in the numbering
// the catalog discs were made for (2 file not found, 3 path not found, 5 access denied, ...).
class InOutError : public std::runtime_error
{
public:
    explicit InOutError(int code);

    int code() const { return m_code; }

    // The German message the user sees for a code.
    static QString messageFor(int code);

private:
    int m_code;
};

#pragma once
// QString values read as text in GoogleTest's failure messages, not as bytes.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

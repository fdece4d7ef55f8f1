#pragma once

#include <stdexcept>
#include <string>

// A failure of the collection's index; what() names the reason in UTF-8. A damaged file or
// one that is no database is told apart, because only such a file is set aside and made anew:
// a busy or unreadable one must not lose the index.
class IndexError : public std::runtime_error
{
public:
    enum class Kind { Damaged, Other };

    explicit IndexError(const std::string& what, Kind kind = Kind::Other)
        : std::runtime_error(what)
        , m_kind(kind)
    {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

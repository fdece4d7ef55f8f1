#pragma once

#include <QString>

// The part of an instance file's name that stands for a title. A title is an executable's file
// name and may be as long as the file system allows, so it cannot go into a name with more in
// front and behind: the name carries a short readable prefix of it for people who look into the
// folder and a hash of the whole title, which alone tells titles apart.
class InstanceFileName
{
public:
    // Up to prefixLength letters and digits of the title (ASCII, anything else as '_'), a
    // hyphen and hashLength hexadecimal digits of the SHA-256 of the whole title in UTF-8.
    // Contains no hyphen but that one, and no character that needs quoting in a file name.
    static QString of(const QString& title);

    static constexpr qsizetype prefixLength = 12;
    static constexpr qsizetype hashLength = 16;
};

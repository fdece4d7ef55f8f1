#pragma once

#include <QString>

#include <optional>

// A code page a new catalog can be written in, and the language driver byte that declares it
// to the program and to other dBASE readers alike.
struct CreateCodePage
{
    const char* label;     // as given on the command line: "cp850"
    const char* iconvName; // "CP850"
    quint8 languageDriver;
};

// cp437, cp850 or cp1252 (letter case ignored); nothing for another name.
std::optional<CreateCodePage> createCodePageNamed(const QString& label);
CreateCodePage defaultCreateCodePage(); // cp850

// A catalog's code page named as --code-page spells it ("cp1252" for iconv's "WINDOWS-1252"),
// so that what the summary prints can be typed back; a page --create cannot write is named
// the same way ("cp865", "cp1250").
QString codePageLabel(const QString& iconvName);

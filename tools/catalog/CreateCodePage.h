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

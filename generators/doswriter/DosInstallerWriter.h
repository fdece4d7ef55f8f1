#pragma once

#include <QByteArray>
#include <QString>

// Writes a tiny DOS installer (a .COM program, machine code written byte by byte) for the demo
// disc and the tests: it prints a greeting, reads INSTALL.DAT from its own folder (on the
// disc), makes the folder C:\<folder> and writes what it read to C:\<folder>\INSTALL.TXT, then
// says where the file went; when a step fails it says so and ends with exit code 1.
class DosInstallerWriter
{
public:
    // `folder` is a DOS name of at most eight characters; `name` is shown in code page 437.
    static QByteArray program(const QString& folder, const QString& name);

    // A text in code page 437 (the DOS screen's), "?" for a character that has no byte there.
    static QByteArray cp437(const QString& text);
};

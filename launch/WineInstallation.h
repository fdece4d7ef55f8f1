#pragma once

#include <QString>

// Which halves of Wine are installed. On amd64, Debian's `wine` package brings the 64-bit half
// only; 16-bit and 32-bit Windows programs need the 32-bit one (wine32:i386) beside it, and
// without it Wine says no more than "ShellExecuteEx failed: Internal error.".
class WineInstallation
{
public:
    // `loaderFolder` holds Wine's loaders (/usr/lib/wine on Debian: wine64, and wine from the
    // 32-bit half).
    explicit WineInstallation(const QString& loaderFolder = QStringLiteral("/usr/lib/wine"));

    // True only where the layout shows the 64-bit half without the 32-bit one; another
    // layout is assumed to run both, so that nothing is refused on a guess.
    bool lacksThirtyTwoBit() const;

private:
    QString m_loaderFolder;
};

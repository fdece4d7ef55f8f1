#pragma once

#include <QString>
#include <QStringList>

// Wine for an entry's Windows installer: a prefix of the program's own (so the user's Wine
// setup is left alone and installed programs find each other), in which the disc is drive D:.
class WineLaunch
{
public:
    // `dataFolder` is the program's own data folder ($XDG_DATA_HOME/veltrana).
    explicit WineLaunch(const QString& dataFolder);

    QString prefix() const;
    // What Wine is started with: the prefix.
    QStringList environment() const;

    // Makes the prefix's drive D: a link to the disc's folder (replacing an older one); false
    // when that fails, with the path that failed in `failedPath`. Wine fills the rest of the
    // prefix itself on its first start.
    bool prepare(const QString& discFolder, QString* failedPath) const;

private:
    QString m_dataFolder;
};

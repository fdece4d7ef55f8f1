#pragma once

#include <QString>
#include <QStringList>

// The state of the program's own Wine prefix. Wine must make a prefix itself before anything
// is added to it: a prefix that holds a drive link before Wine's first start never gets its
// drive C:. So the prefix is made (or, after a Wine upgrade, updated) by wineboot, and only a
// ready one gets the disc's drive link.
class WinePrefix
{
public:
    enum class State {
        Missing,    // nothing there yet
        Unfinished, // there, but without Windows' folder: a creation that failed half-way
        Outdated,   // made by another version of Wine
        Ready,
    };

    // `wineInf` is the installed Wine's setup file, whose modification time Wine stamps a
    // prefix with; an empty string when it is unknown (no update is then asked for).
    WinePrefix(const QString& path, const QString& wineInf);

    QString path() const { return m_path; }
    State state() const;
    // What wineboot is run with to make the state Ready: "-i" to make, "-u" to update.
    QStringList bootArguments() const;
    // Removes an unfinished prefix, so that the next creation starts clean; true when nothing
    // is left of it. A prefix in any other state is left alone.
    bool removeUnfinished() const;

    // Where Debian's and upstream's packages put the setup file, the first that exists.
    static QString installedWineInf();

private:
    QString m_path;
    QString m_wineInf;
};

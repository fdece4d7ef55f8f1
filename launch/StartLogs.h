#pragma once

#include <QDateTime>
#include <QString>

// The output of the programs started for an entry (DOSBox, Wine, an installer script), one
// file per start in the program's state folder ($XDG_STATE_HOME/veltrana, made 0700), the
// newest ten kept: the user finds there why an installer failed, and Veltrana's own error
// output stays its own.
class StartLogs
{
public:
    static constexpr int kept = 10;

    explicit StartLogs(const QString& folder);
    // $XDG_STATE_HOME/veltrana, or ~/.local/state/veltrana without it.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    // The path for a new log of a start of `program` ("dosbox", "wine", ...) at `time`; the
    // oldest logs are removed so that with this one `kept` remain. Empty when the folder
    // cannot be made.
    QString create(const QString& program, const QDateTime& time) const;

private:
    void removeOldest() const;

    QString m_folder;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A DOSBox session that installs one entry: the disc is the CD-ROM drive D:, a private folder
// of the program is drive C: (one for all entries of all discs, so installed programs find
// each other as on one PC), the installer's folder is current on D: and the installer runs
// there, named by its path on D:. Everything DOSBox is told comes from a configuration file in the
// program's data folder, so the user's own DOSBox configuration is neither read nor written.
class DosBoxLaunch
{
public:
    enum class DiscKind { Folder, Image };
    // After the installer: the user's session stays at the prompt; tests let DOSBox end.
    enum class AtEnd { StayAtPrompt, Exit };

    // `dataFolder` is the program's own data folder ($XDG_DATA_HOME/veltrana).
    explicit DosBoxLaunch(const QString& dataFolder);

    void setDisc(DiscKind kind, const QString& hostPath);
    // The folder of D: to make current, in DOS notation from the drive's root ("\PROGS\ABC").
    void setCurrentFolder(const QString& dosFolder);
    // The installer: its path on D: from the drive's root ("\PROGS\ABC\INSTALL.EXE"), and
    // the text of its arguments ("/Q").
    void setProgram(const QString& dosPath);
    void setArguments(const QString& argumentText);
    // The entry's name, shown at the top of the session.
    void setTitle(const QString& title);
    void setAtEnd(AtEnd atEnd);

    QString driveC() const;
    QString configPath() const;
    // DOSBox 0.74 reads it as bytes: host paths as the file system spells them (UTF-8), the
    // title in the code page of the DOS screen (437).
    QByteArray config() const;
    QStringList arguments() const;

    // The command that makes the disc drive D:: a folder is mounted as a CD-ROM drive, an
    // image file through imgmount.
    static QByteArray mountCommand(DiscKind kind, const QString& hostPath);

    // Makes drive C: (0700) and writes the configuration; false when either fails, with the
    // path that failed in `failedPath`.
    bool prepare(QString* failedPath) const;

private:
    QByteArray commandLine() const;

    QString m_dataFolder;
    DiscKind m_discKind = DiscKind::Folder;
    QString m_discPath;
    QString m_currentFolder;
    QString m_program;
    QString m_arguments;
    QString m_title;
    AtEnd m_atEnd = AtEnd::StayAtPrompt;
};

#pragma once

#include "ui/Environment.h"

#include <QString>
#include <QStringList>

class CurrentDirectory;
class ProgramStarter;

// The command line "veltrana [DISC-FOLDER | IMAGE | --collection FOLDER]". A copy started from its
// disc finds the disc in its own folder; an installed copy is given the folder where the disc is
// mounted, or an image of the disc (.iso, .bin or .cue), which is read without mounting, or a
// collection: a folder of discs, searched as one.
class StartArguments
{
public:
    // The exit status for a command line that cannot be used, as sysexits.h names it.
    static constexpr int usageExitCode = 64;

    // The arguments as QCoreApplication::arguments() gives them, the program's name first. A
    // relative folder is taken from the current directory.
    static StartArguments parse(const QStringList& arguments);

    // One line for stderr, without its line end; empty when the arguments can be used.
    QString errorText() const { return m_errorText; }
    bool isHelpRequested() const { return !m_helpText.isEmpty(); }
    QString helpText() const { return m_helpText; }

    // The absolute path of the disc folder as given; empty when none was given.
    QString discFolder() const { return m_discFolder; }
    // The absolute path of the disc image as given; empty when none was given.
    QString discImage() const { return m_discImage; }

    // The absolute path of the collection's folder: given with --collection, or a folder given
    // that holds no catalog but discs. Empty when none was given.
    QString collectionFolder() const { return m_collectionFolder; }

    // The arguments that name the same disc or collection to a running copy, whatever its
    // current directory; empty when none was given.
    QStringList handOver() const;

    // The disc and catalog the arguments name: the folder or image given, or else the
    // executable's folder. What an image must give as real files is extracted below cacheRoot.
    Environment environment(const QString& executablePath, const QString& cacheRoot,
                            ProgramStarter& starter, CurrentDirectory& currentDirectory) const;

private:
    static bool isCollection(const QString& folder);

    QString m_errorText;
    QString m_helpText;
    QString m_discFolder;
    QString m_discImage;
    QString m_collectionFolder;
};

#pragma once

#include "disc/Disc.h"

#include <QString>

// Whether the disc holds an entry's screenshot, description and installer, found by the same
// paths that showing, reading and installing take. Looked up in the disc's tree alone: nothing
// is read or extracted from an image, so the entry's menu can ask each time it opens.
class EntryFiles
{
public:
    struct File
    {
        bool exists = false;
        QString named; // where it was looked for on this computer, for the user
    };

    // VERZ names the screenshot and the description, PFAD the installer's command line.
    EntryFiles(const Disc& disc, const QString& verz, const QString& pfad);

    File screenshot() const;
    // The first of the description's extensions that exists; named without an extension when
    // none does.
    File description() const;
    // The command line's program.
    File installer() const;

private:
    File lookUp(const QString& discPath) const;

    Disc m_disc;
    QString m_verz;
    QString m_pfad;
};

#pragma once

#include "platform/Disc.h"

class CurrentDirectory;
class ProgramStarter;

// An entry's description text on the disc, in share\Texte, named by its VERZ value: a plain
// text, a help file or a word-processor document, looked for in that order.
class DescriptionText
{
public:
    DescriptionText(const Disc& disc, ProgramStarter& starter, CurrentDirectory& currentDirectory);

    // Makes the texts folder current (throws InOutError when it cannot be entered; nothing is
    // started then) and starts the viewer of the first kind that exists as a file. When none
    // does, nothing happens and the texts folder stays current.
    void open(const QString& verz) const;

private:
    Disc m_disc;
    ProgramStarter* m_starter;
    CurrentDirectory* m_currentDirectory;
};

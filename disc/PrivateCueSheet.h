#pragma once

#include <QString>
#include <QTemporaryDir>

class CueSheet;

// A cue sheet for libcdio's BIN/CUE driver, in a private folder beside a link named like it to
// the data file as it was opened and checked. The driver reads the file named after the sheet,
// not the one the sheet names ("Disc 1.cue" naming "disc1.bin" would read "Disc 1.bin", which
// may be missing, a FIFO or a link out of the folder); the link leads through /proc/self/fd to
// exactly the file that was checked, whatever happens to its name meanwhile. The folder lives
// as long as this object: libcdio may open the file only when it first reads it.
class PrivateCueSheet
{
public:
    // The data track of `sheet`, read from the open `descriptor`; path() is empty when the
    // folder or its files cannot be made.
    PrivateCueSheet(const CueSheet& sheet, int descriptor);

    QString path() const { return m_path; }

    // The sheet's text: the data track alone, its first sector where the original put it.
    static QByteArray text(const CueSheet& sheet, const QByteArray& binName);

private:
    QTemporaryDir m_folder;
    QString m_path;
};

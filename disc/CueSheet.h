#pragma once

#include "disc/ImageFault.h"

#include <QString>

class QDir;
class QRegularExpressionMatch;

// The data track of a raw disc image as its cue sheet describes it: the track must be the
// first one, MODE1/2352 or MODE2/2352 (XA form 1), and its file must lie beside the sheet.
// Audio tracks after it (a mixed-mode disc) are left alone; only their start ends the data.
class CueSheet
{
public:
    enum class Mode { Mode1, Mode2Form1 };

    // Reads the sheet; fault() says why it cannot be used.
    static CueSheet read(const QString& cuePath);
    // The sheet beside a .bin: the .cue of the same base name (any letter case) that names it.
    static QString sheetBeside(const QString& binPath);

    ImageFault fault() const { return m_fault; }
    QString binPath() const { return m_binPath; }
    Mode mode() const { return m_mode; }
    // Where the track's sector 0 lies in the .bin, and how many sectors it has (up to the next
    // track in the same file, or the file's end).
    qint64 firstSector() const { return m_firstSector; }
    qint64 sectorCount() const { return m_sectorCount; }

    static constexpr qint64 rawSectorSize = 2352;

private:
    // What the lines tell beyond the first track itself.
    struct Layout
    {
        int tracks = 0;
        bool laterFileSeen = false; // a FILE line after the first track's
        qint64 nextTrackStart = -1; // a later track's first frame in the first track's file
    };

    // The sheet's lines as far as they alone tell, the data file named beside `folder`.
    Layout parse(const QString& text, const QDir& folder);
    ImageFault parseLine(const QString& line, const QDir& folder, Layout& layout);
    ImageFault takeFile(const QRegularExpressionMatch& line, const QDir& folder, Layout& layout);
    ImageFault takeTrack(const QRegularExpressionMatch& line, Layout& layout);
    ImageFault takeIndex(const QRegularExpressionMatch& line, Layout& layout);
    // The data file the lines name, as it lies beside the sheet, and the track's length in it.
    ImageFault check(const Layout& layout);

    ImageFault m_fault;
    QString m_binPath;
    Mode m_mode = Mode::Mode1;
    qint64 m_firstSector = 0;
    qint64 m_sectorCount = 0;
};

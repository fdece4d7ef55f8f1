/*
 * Turns the text of a cue sheet into the place and length, in raw sectors, of the data track
 * inside a .bin file. read() loads the sheet, parse() hands its lines one by one to the take
 * functions, and check() then holds the result against the file on disk. The first fault ends the
 * work and stays in the sheet, so callers must look at fault() before using the other values. What
 * matters only between lines travels in a Layout that is dropped after reading.
 */
#include "disc/CueSheet.h"

#include "platform/RegularFileReader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A cue sheet is a few lines; anything much larger is no sheet.
constexpr qint64 sheetLimit = 64 * 1024;

// "mm:ss:ff" in frames (75 a second); -1 when it is not that.
qint64 frames(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return -1;
    const qint64 seconds = m.captured(2).toLongLong();
    const qint64 frame = m.captured(3).toLongLong();
    // The pattern lets two-digit values up to 99 through, so the ranges are checked here: 00:00:75
    // is refused, being 00:01:00.
    if (seconds > 59 || frame > 74)
        return -1;
    // For example, 00:02:10 gives (0 * 60 + 2) * 75 + 10 = 160.
    return (m.captured(1).toLongLong() * 60 + seconds) * 75 + frame;
}

} // namespace

// Tries the folder's sheets in name order and skips those with a fault, so a broken sheet does not
// hide a usable one after it. Returns an empty string when none fits.
QString CueSheet::sheetBeside(const QString& binPath)
{
    const QFileInfo bin(binPath);
    const QStringList entries =
        bin.dir().entryList(QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    for (const QString& entry : entries) {
        const QFileInfo candidate(bin.dir().filePath(entry));
        // Only the suffix ignores letter case: GAME.CUE fits GAME.bin, game.cue does not.
        if (candidate.suffix().compare(u"cue", Qt::CaseInsensitive) != 0 ||
            candidate.completeBaseName() != bin.completeBaseName())
            continue;
        const CueSheet sheet = read(candidate.filePath());
        if (sheet.fault().isNone() && QFileInfo(sheet.binPath()).fileName() == bin.fileName())
            return candidate.filePath();
    }
    return {};
}

CueSheet CueSheet::read(const QString& cuePath)
{
    CueSheet sheet;
    // Read as a plain file of bounded size, opened without blocking: a FIFO under the sheet's
    // name would otherwise hold the program for good.
    const RegularFileReader::Contents contents = RegularFileReader(sheetLimit).read(cuePath);
    switch (contents.status) {
    case RegularFileReader::Status::Read:
        break;
    case RegularFileReader::Status::CannotOpen:
        sheet.m_fault = ImageFault(ImageFault::Reason::CueSheetUnreadable);
        return sheet;
    case RegularFileReader::Status::NotRegularFile:
        sheet.m_fault = ImageFault(ImageFault::Reason::CueSheetNotPlainFile);
        return sheet;
    case RegularFileReader::Status::TooLarge:
        sheet.m_fault =
            ImageFault(ImageFault::Reason::CueSheetTooLarge, QString::number(sheetLimit));
        return sheet;
    }
    // Latin-1 gives each byte a character, so decoding cannot fail. The data file is sought in the
    // sheet's folder, not in the working directory.
    const Layout layout = sheet.parse(QString::fromLatin1(contents.data), QFileInfo(cuePath).dir());
    if (sheet.m_fault.isNone())
        sheet.m_fault = sheet.check(layout);
    return sheet;
}

CueSheet::Layout CueSheet::parse(const QString& text, const QDir& folder)
{
    const QStringList lines =
        text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    Layout layout;
    for (const QString& line : lines) {
        m_fault = parseLine(line, folder, layout);
        if (!m_fault.isNone())
            break;
    }
    return layout;
}

ImageFault CueSheet::parseLine(const QString& line, const QDir& folder, Layout& layout)
{
    static const QRegularExpression fileLine(
        QStringLiteral("^\\s*FILE\\s+(?:\"([^\"]*)\"|(\\S+))\\s+(\\S+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trackLine(QStringLiteral("^\\s*TRACK\\s+(\\d+)\\s+(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indexLine(QStringLiteral("^\\s*INDEX\\s+(\\d+)\\s+(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = fileLine.match(line); m.hasMatch())
        return takeFile(m, folder, layout);
    if (const auto m = trackLine.match(line); m.hasMatch())
        return takeTrack(m, layout);
    if (const auto m = indexLine.match(line); m.hasMatch())
        return takeIndex(m, layout);
    // Other lines, such as REM or TITLE, are passed over without a fault.
    return {};
}

ImageFault CueSheet::takeFile(const QRegularExpressionMatch& line, const QDir& folder,
                              Layout& layout)
{
    // Tested before the file type, so a WAVE file for later audio tracks is no fault.
    if (layout.tracks > 0) {
        layout.laterFileSeen = true; // later tracks lie in another file
        return {};
    }
    if (line.captured(3).compare(u"BINARY", Qt::CaseInsensitive) != 0)
        return ImageFault(ImageFault::Reason::DataFileNotBinary);
    // The sheet may only name a file beside it: never a path that reaches elsewhere on the
    // machine.
    const QString file = line.captured(1).isNull() ? line.captured(2) : line.captured(1);
    if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\') || file == u"." ||
        file == u"..")
        return ImageFault(ImageFault::Reason::DataFileOutsideFolder);
    m_binPath = folder.filePath(file);
    return {};
}

ImageFault CueSheet::takeTrack(const QRegularExpressionMatch& line, Layout& layout)
{
    // Later tracks are only counted; their modes are not checked.
    if (++layout.tracks > 1)
        return {};
    if (m_binPath.isEmpty())
        return ImageFault(ImageFault::Reason::FirstTrackWithoutFile);
    const QString mode = line.captured(2).toUpper();
    if (mode == u"MODE1/2352")
        m_mode = Mode::Mode1;
    else if (mode == u"MODE2/2352")
        m_mode = Mode::Mode2Form1;
    else
        return ImageFault(ImageFault::Reason::FirstTrackMode, mode.left(20));
    return {};
}

ImageFault CueSheet::takeIndex(const QRegularExpressionMatch& line, Layout& layout)
{
    const qint64 at = frames(line.captured(2));
    if (at < 0)
        return ImageFault(ImageFault::Reason::IndexWithoutTime);
    // INDEX 01 starts the data. The first index of a later track in the same file ends it, even an
    // INDEX 00: at 10:00:00 that is sector 45000. Times after a later FILE line count from that
    // other file and are left out.
    if (layout.tracks == 1 && line.captured(1).toInt() == 1)
        m_firstSector = at;
    else if (layout.tracks > 1 && !layout.laterFileSeen && layout.nextTrackStart < 0)
        layout.nextTrackStart = at;
    return {};
}

ImageFault CueSheet::check(const Layout& layout)
{
    if (layout.tracks == 0)
        return ImageFault(ImageFault::Reason::NoTrack);
    const QFileInfo bin(m_binPath);
    if (!bin.exists())
        return ImageFault(ImageFault::Reason::DataFileMissing, bin.fileName());
    // A link to a file elsewhere would be read as the disc: only a plain file beside the sheet.
    if (bin.isSymLink() || !bin.isFile())
        return ImageFault(ImageFault::Reason::DataFileNotPlainFile, bin.fileName());
    // An incomplete sector at the end is dropped: 5000 bytes make 2 sectors.
    const qint64 fileSectors = bin.size() / rawSectorSize;
    // The sheet may place the next track beyond the end of a shortened file, so the smaller value
    // counts.
    const qint64 end =
        layout.nextTrackStart >= 0 ? std::min(layout.nextTrackStart, fileSectors) : fileSectors;
    if (end <= m_firstSector)
        return ImageFault(ImageFault::Reason::DataTrackEmpty);
    m_sectorCount = end - m_firstSector;
    return {};
}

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
    if (seconds > 59 || frame > 74)
        return -1;
    return (m.captured(1).toLongLong() * 60 + seconds) * 75 + frame;
}

} // namespace

QString CueSheet::sheetBeside(const QString& binPath)
{
    const QFileInfo bin(binPath);
    const QStringList entries =
        bin.dir().entryList(QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    for (const QString& entry : entries) {
        const QFileInfo candidate(bin.dir().filePath(entry));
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
    const QStringList lines =
        QString::fromLatin1(contents.data)
            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    static const QRegularExpression fileLine(
        QStringLiteral("^\\s*FILE\\s+(?:\"([^\"]*)\"|(\\S+))\\s+(\\S+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trackLine(QStringLiteral("^\\s*TRACK\\s+(\\d+)\\s+(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indexLine(QStringLiteral("^\\s*INDEX\\s+(\\d+)\\s+(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);

    QString currentFile;
    int tracks = 0;
    bool dataFileSeen = false;
    qint64 nextTrackStart = -1; // a later track's first frame in the data track's file
    for (const QString& line : lines) {
        if (const auto m = fileLine.match(line); m.hasMatch()) {
            currentFile = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
            if (tracks == 0) {
                if (m.captured(3).compare(u"BINARY", Qt::CaseInsensitive) != 0) {
                    sheet.m_fault = ImageFault(ImageFault::Reason::DataFileNotBinary);
                    return sheet;
                }
                // The sheet may only name a file beside it: never a path that reaches
                // elsewhere on the machine.
                if (currentFile.isEmpty() || currentFile.contains(u'/') ||
                    currentFile.contains(u'\\') || currentFile == u"." || currentFile == u"..") {
                    sheet.m_fault = ImageFault(ImageFault::Reason::DataFileOutsideFolder);
                    return sheet;
                }
                sheet.m_binPath = QFileInfo(cuePath).dir().filePath(currentFile);
            } else if (tracks >= 1) {
                dataFileSeen = true; // later tracks lie in another file
            }
            continue;
        }
        if (const auto m = trackLine.match(line); m.hasMatch()) {
            ++tracks;
            if (tracks == 1) {
                if (sheet.m_binPath.isEmpty()) {
                    sheet.m_fault = ImageFault(ImageFault::Reason::FirstTrackWithoutFile);
                    return sheet;
                }
                const QString mode = m.captured(2).toUpper();
                if (mode == u"MODE1/2352")
                    sheet.m_mode = Mode::Mode1;
                else if (mode == u"MODE2/2352")
                    sheet.m_mode = Mode::Mode2Form1;
                else {
                    sheet.m_fault = ImageFault(ImageFault::Reason::FirstTrackMode, mode.left(20));
                    return sheet;
                }
            }
            continue;
        }
        if (const auto m = indexLine.match(line); m.hasMatch()) {
            const qint64 at = frames(m.captured(2));
            if (at < 0) {
                sheet.m_fault = ImageFault(ImageFault::Reason::IndexWithoutTime);
                return sheet;
            }
            if (tracks == 1 && m.captured(1).toInt() == 1)
                sheet.m_firstSector = at;
            else if (tracks > 1 && !dataFileSeen && nextTrackStart < 0)
                nextTrackStart = at;
        }
    }
    if (tracks == 0) {
        sheet.m_fault = ImageFault(ImageFault::Reason::NoTrack);
        return sheet;
    }
    const QFileInfo bin(sheet.m_binPath);
    if (!bin.exists()) {
        sheet.m_fault = ImageFault(ImageFault::Reason::DataFileMissing, bin.fileName());
        return sheet;
    }
    // A link to a file elsewhere would be read as the disc: only a plain file beside the sheet.
    if (bin.isSymLink() || !bin.isFile()) {
        sheet.m_fault = ImageFault(ImageFault::Reason::DataFileNotPlainFile, bin.fileName());
        return sheet;
    }
    const qint64 fileSectors = bin.size() / rawSectorSize;
    const qint64 end = nextTrackStart >= 0 ? std::min(nextTrackStart, fileSectors) : fileSectors;
    if (end <= sheet.m_firstSector) {
        sheet.m_fault = ImageFault(ImageFault::Reason::DataTrackEmpty);
        return sheet;
    }
    sheet.m_sectorCount = end - sheet.m_firstSector;
    return sheet;
}

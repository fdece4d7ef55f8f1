/*
 * Writes a cue sheet of one track and a link to the open image side by side in a temporary folder.
 * m_path is set only after each step has succeeded, so a failure at any point leaves it empty.
 */
#include "disc/PrivateCueSheet.h"

#include "disc/CueSheet.h"

#include <QFile>

PrivateCueSheet::PrivateCueSheet(const CueSheet& sheet, int descriptor)
{
    if (!m_folder.isValid() || descriptor < 0)
        return;
    const QString cue = m_folder.filePath(QStringLiteral("disc.cue"));
    QFile out(cue);
    if (!out.open(QIODevice::WriteOnly) || out.write(text(sheet, "disc.bin")) < 0 || !out.flush())
        return;
    out.close();
    if (!QFile::link(QStringLiteral("/proc/self/fd/%1").arg(descriptor),
                     m_folder.filePath(QStringLiteral("disc.bin"))))
        return;
    m_path = cue;
}

QByteArray PrivateCueSheet::text(const CueSheet& sheet, const QByteArray& binName)
{
    const qint64 first = sheet.firstSector();
    // A second has 75 sectors: sector 4650 gives 4650 / 4500 = 1 minute, 62 % 60 = 2 seconds and 0
    // frames, so 01:02:00.
    const QByteArray index = QStringLiteral("%1:%2:%3")
                                 .arg(first / (75 * 60), 2, 10, QLatin1Char('0'))
                                 .arg(first / 75 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(first % 75, 2, 10, QLatin1Char('0'))
                                 .toLatin1();
    const QByteArray mode = sheet.mode() == CueSheet::Mode::Mode1 ? "MODE1/2352" : "MODE2/2352";
    return "FILE \"" + binName + "\" BINARY\n  TRACK 01 " + mode + "\n    INDEX 01 " + index + "\n";
}

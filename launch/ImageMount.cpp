/*
 * Drives udisksctl as a child process and reads its printed answers: loop-setup names the loop
 * device, then mount names the folder. mountPoint() keeps both for the current image, and
 * release() undoes them in reverse order when another image is asked for, when no usable folder
 * results, or on destruction. The caller blocks while udisksctl runs, up to answerMilliseconds a
 * call.
 */
#include "launch/ImageMount.h"

#include "platform/ProgramStarter.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
const QString noInteraction = QStringLiteral("--no-user-interaction");

// "Mapped file IMAGE as /dev/loop0." and "Mounted /dev/loop0 at /media/user/LABEL" (older
// versions end it in a '.').
QString lastWordOf(const QString& output, const QString& pattern)
{
    // With MultilineOption, ^ and $ match at every line, so the answer is found even among other
    // lines of the merged output.
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

ImageMount::ImageMount(ProgramStarter& starter)
    : m_starter(&starter)
{}

ImageMount::~ImageMount()
{
    release();
}

QString ImageMount::mountPoint(const QString& image)
{
    if (image != m_image) {
        release();
        m_image = image;
        m_tried = false;
    }
    if (m_tried)
        return m_mountPoint;
    // Set before the first step, so that each early return below counts as this image's remembered
    // failure.
    m_tried = true;
    m_udisksctl = m_starter->programPath(QStringLiteral("udisksctl"));
    if (m_udisksctl.isEmpty())
        return {};
    m_loopDevice = lastWordOf(run({QStringLiteral("loop-setup"), QStringLiteral("-r"),
                                   QStringLiteral("-f"), image, noInteraction}),
                              QStringLiteral(" as (/dev/[A-Za-z0-9]+)\\.?\\s*$"));
    if (m_loopDevice.isEmpty())
        return {};
    QString point = lastWordOf(
        run({QStringLiteral("mount"), QStringLiteral("-b"), m_loopDevice, noInteraction}),
        QStringLiteral("^Mounted \\S+ at (.+?)\\s*$"));
    // A folder's own name may end in a dot, so the dot goes only when the path with it is no
    // folder.
    if (point.endsWith(u'.') && !QFileInfo(point).isDir())
        point.chop(1);
    if (point.isEmpty() || !QFileInfo(point).isDir()) {
        // m_mountPoint is still empty here, so release() only deletes the loop device.
        release();
        return {};
    }
    m_mountPoint = point;
    return m_mountPoint;
}

QString ImageMount::run(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_udisksctl, arguments);
    if (!process.waitForFinished(answerMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? output
                                                                                   : QString();
}

void ImageMount::release()
{
    if (!m_mountPoint.isEmpty())
        run({QStringLiteral("unmount"), QStringLiteral("-b"), m_loopDevice, noInteraction});
    if (!m_loopDevice.isEmpty())
        run({QStringLiteral("loop-delete"), QStringLiteral("-b"), m_loopDevice, noInteraction});
    m_mountPoint.clear();
    m_loopDevice.clear();
}

#include "launch/WinePrefix.h"

#include "platform/TreeRemoval.h"

#include <QFile>
#include <QFileInfo>

WinePrefix::WinePrefix(const QString& path, const QString& wineInf)
    : m_path(path)
    , m_wineInf(wineInf)
{}

WinePrefix::State WinePrefix::state() const
{
    const QFileInfo prefix(m_path);
    if (!prefix.exists() && !prefix.isSymLink())
        return State::Missing;
    // Wine writes its registry files some seconds after wineboot has ended; Windows' folder
    // is there when it ends.
    if (!QFileInfo(m_path + QStringLiteral("/drive_c/windows/system32")).isDir())
        return State::Unfinished;
    if (m_wineInf.isEmpty())
        return State::Ready;
    const QFileInfo inf(m_wineInf);
    if (!inf.exists())
        return State::Ready;
    // Wine stamps a prefix last, when it has been made or updated.
    QFile stamp(m_path + QStringLiteral("/.update-timestamp"));
    if (!stamp.open(QIODevice::ReadOnly))
        return State::Outdated;
    // Wine's own stamp: the setup file's modification time in seconds, or "disable" from a
    // user who wants no updates.
    const QByteArray text = stamp.read(64).trimmed();
    if (text == "disable")
        return State::Ready;
    bool isNumber = false;
    const qint64 stamped = text.toLongLong(&isNumber);
    return isNumber && stamped == inf.lastModified().toSecsSinceEpoch() ? State::Ready
                                                                        : State::Outdated;
}

QStringList WinePrefix::bootArguments() const
{
    return {state() == State::Outdated ? QStringLiteral("-u") : QStringLiteral("-i")};
}

bool WinePrefix::removeUnfinished() const
{
    switch (state()) {
    case State::Missing:
        return true;
    case State::Unfinished:
        return TreeRemoval::remove(m_path);
    case State::Outdated:
    case State::Ready:
        break;
    }
    return false;
}

QString WinePrefix::installedWineInf()
{
    const QStringList candidates{QStringLiteral("/usr/share/wine/wine.inf"),
                                 QStringLiteral("/usr/share/wine/wine/wine.inf"),
                                 QStringLiteral("/opt/wine-stable/share/wine/wine.inf")};
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

#include "platform/Disc.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

Disc::Disc(const QString& driveLetter, const QString& rootFolder)
    : m_driveLetter(driveLetter)
    , m_rootFolder(rootFolder)
{}

Disc Disc::ofExecutable(const QString& executablePath)
{
    return Disc(executablePath.left(1), QFileInfo(executablePath).absolutePath());
}

QString Disc::nominalHostPath(const QString& discPath) const
{
    if (m_driveLetter.isEmpty() || discPath.size() < 2 || discPath.at(1) != u':' ||
        discPath.left(1).compare(m_driveLetter, Qt::CaseInsensitive) != 0)
        return {};

    QStringList parts;
    // The old system takes '/' as a separator too; a '/' kept inside a component would let
    // ".." climb out of the disc and defeat the per-component case matching.
    const QStringList components =
        discPath.mid(2).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    for (const QString& component : components) {
        if (component == u".")
            continue;
        if (component == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(component);
    }

    QString path = m_rootFolder;
    bool matching = true; // once a folder is missing, the rest stays as written
    for (const QString& part : std::as_const(parts)) {
        QString name = part;
        if (matching && !QFileInfo::exists(path + u'/' + part)) {
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
            matching = false;
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    matching = true;
                    break;
                }
            }
        }
        path += u'/' + name;
    }
    return path;
}

QString Disc::hostPath(const QString& discPath) const
{
    const QString path = nominalHostPath(discPath);
    if (path.isEmpty() || !staysOnDisc(path))
        return {};
    return path;
}

bool Disc::staysOnDisc(const QString& hostPath) const
{
    // Every existing prefix is checked, not only the whole path: a route through a folder
    // outside the disc is refused even where it leads back in, since what lies outside the
    // disc can change under the program.
    const QString realRoot = QFileInfo(m_rootFolder).canonicalFilePath();
    if (realRoot.isEmpty())
        return false;
    const auto inside = [&realRoot](const QString& real) {
        return real == realRoot || realRoot == u"/" || real.startsWith(realRoot + u'/');
    };
    if (hostPath.size() <= m_rootFolder.size())
        return true; // the root itself
    qsizetype end = m_rootFolder.size();
    while (end < hostPath.size()) {
        end = hostPath.indexOf(u'/', end + 1);
        if (end < 0)
            end = hostPath.size();
        const QFileInfo info(hostPath.left(end));
        if (!info.isSymLink() && !info.exists())
            return true; // the rest is missing as written and leads nowhere
        // Empty for a dangling link or a loop, which are refused too: what they name outside
        // the disc could appear after this check.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || !inside(real))
            return false;
    }
    return true;
}

bool Disc::fileExists(const QString& discPath) const
{
    const QString path = hostPath(discPath);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

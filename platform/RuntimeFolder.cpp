#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

RuntimeFolder RuntimeFolder::find()
{
    return find(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

RuntimeFolder RuntimeFolder::find(const QString& sessionFolder, const QString& cacheFolder)
{
    RuntimeFolder folder;
    QStringList problems;
    if (sessionFolder.isEmpty()) {
        problems << QStringLiteral("XDG_RUNTIME_DIR is not set");
    } else if (const QString problem = privacyProblem(sessionFolder); !problem.isEmpty()) {
        problems << QStringLiteral("XDG_RUNTIME_DIR ") + problem;
    } else {
        folder.m_path = sessionFolder;
        return folder;
    }

    if (cacheFolder.isEmpty()) {
        problems << QStringLiteral("there is no cache folder");
        folder.m_problem = problems.join(QStringLiteral("; "));
        return folder;
    }
    const QString fallback = cacheFolder + u'/' + fallbackName();
    // Made with its final mode at once, so nobody can slip in while it is still open; when
    // it exists already, it is only used if it passes the same check as the session folder.
    QDir().mkpath(cacheFolder);
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST) {
        problems << fallback + QStringLiteral(" cannot be made: ") + errnoText(errno);
    } else if (const QString problem = privacyProblem(fallback); !problem.isEmpty()) {
        problems << fallback + u' ' + problem;
    } else {
        folder.m_path = fallback;
        return folder;
    }
    folder.m_problem = problems.join(QStringLiteral("; "));
    return folder;
}

QString RuntimeFolder::privacyProblem(const QString& path)
{
    struct stat info
    {};
    // A symbolic link is not followed: whoever may change it decides where it leads.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot be read: ") + errnoText(errno);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    if ((info.st_mode & 07777) != 0700)
        return QStringLiteral("has mode %1 instead of 700")
            .arg(info.st_mode & 07777, 3, 8, QLatin1Char('0'));
    return {};
}

/*
 * Moves the process to another folder with chdir() and reports a failure as an InOutError. An
 * errno value alone does not tell which part of the path is at fault, so set() also checks whether
 * the parent folder exists, and errorCodeFor() combines the two.
 */
#include "platform/CurrentDirectory.h"

#include "platform/InOutError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

InOutError::Code CurrentDirectory::errorCodeFor(int errnoValue, Parent parent)
{
    using Code = InOutError::Code;
    switch (errnoValue) {
    case ENOENT:
        return parent == Parent::Exists ? Code::FileNotFound : Code::PathNotFound;
    // For "/d/a.txt", a file, the parent is a folder and the code is Directory; for "/d/a.txt/x"
    // the parent is that file, so it is PathNotFound.
    case ENOTDIR:
        return parent == Parent::Exists ? Code::Directory : Code::PathNotFound;
    case EACCES:
    case EPERM:
        return Code::AccessDenied;
    case EMFILE:
    case ENFILE:
        return Code::TooManyOpenFiles;
    case ENOMEDIUM:
        return Code::NotReady;
    case ENAMETOOLONG:
        return Code::FilenameTooLong;
    case ELOOP:
        return Code::CantResolve;
    case EIO:
        return Code::IoDevice;
    default:
        return Code::GeneralFailure;
    }
}

void CurrentDirectory::set(const QString& hostPath)
{
    if (hostPath.isEmpty())
        throw InOutError(InOutError::Code::PathNotFound);
    const QByteArray encoded = QFile::encodeName(hostPath);
    if (::chdir(encoded.constData()) == 0)
        return;
    // Saved first, since the file checks below can overwrite errno.
    const int err = errno;
    // Without this, "/d/A/" would give "/d/A" as its own parent instead of "/d".
    const QString cleaned = QDir::cleanPath(hostPath);
    const QString parentPath = QFileInfo(cleaned).path();
    const Parent parent = QFileInfo(parentPath).isDir() ? Parent::Exists : Parent::Missing;
    throw InOutError(errorCodeFor(err, parent));
}

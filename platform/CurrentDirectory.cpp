#include "platform/CurrentDirectory.h"

#include "platform/InOutError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {
// The numbers are the ones Windows uses for the same situation, so a code means the same on
// both systems. 2 to 5 have German texts in the message table; the others, which have none,
// are shown as "E/A-Fehler <n>".
constexpr int errorPathNotFound = 3;
constexpr int errorFileNotFound = 2;
constexpr int errorTooManyOpenFiles = 4;
constexpr int errorAccessDenied = 5;
constexpr int errorNotReady = 21;         // no medium in the drive
constexpr int errorGeneralFailure = 31;   // anything without a closer match
constexpr int errorFilenameTooLong = 206; // path or a component longer than allowed
constexpr int errorDirectory = 267;       // the final component is not a folder
constexpr int errorIoDevice = 1117;       // the medium could not be read
constexpr int errorCantResolve = 1921;    // a loop of symbolic links
} // namespace

int CurrentDirectory::errorCodeFor(int errnoValue, Parent parent)
{
    switch (errnoValue) {
    case ENOENT:
        return parent == Parent::Exists ? errorFileNotFound : errorPathNotFound;
    case ENOTDIR:
        return parent == Parent::Exists ? errorDirectory : errorPathNotFound;
    case EACCES:
    case EPERM:
        return errorAccessDenied;
    case EMFILE:
    case ENFILE:
        return errorTooManyOpenFiles;
    case ENOMEDIUM:
        return errorNotReady;
    case ENAMETOOLONG:
        return errorFilenameTooLong;
    case ELOOP:
        return errorCantResolve;
    case EIO:
        return errorIoDevice;
    default:
        return errorGeneralFailure;
    }
}

void CurrentDirectory::set(const QString& hostPath)
{
    if (hostPath.isEmpty())
        throw InOutError(errorPathNotFound);
    const QByteArray encoded = QFile::encodeName(hostPath);
    if (::chdir(encoded.constData()) == 0)
        return;
    const int err = errno;
    const QString cleaned = QDir::cleanPath(hostPath);
    const QString parentPath = QFileInfo(cleaned).path();
    const Parent parent = QFileInfo(parentPath).isDir() ? Parent::Exists : Parent::Missing;
    throw InOutError(errorCodeFor(err, parent));
}

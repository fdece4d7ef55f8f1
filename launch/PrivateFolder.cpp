#include "launch/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

bool PrivateFolder::make(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || path.isEmpty())
        return false;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !make(parent))
        return false;
    // mkdir() with the mode applies it before anyone can enter the new folder.
    return ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), S_IRWXU) == 0 ||
           QFileInfo(path).isDir();
}

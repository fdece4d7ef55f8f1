/*
 * Describes a single screen in a JSON file and names that file in Qt's platform variable,
 * replacing a platform set there before.
 */
#include "tests/support/OffscreenScreen.h"

#include <QFile>
#include <QTemporaryDir>

bool useOffscreenScreen(const QTemporaryDir& config, int width, int height)
{
    const QString screens = config.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(
        QStringLiteral(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": %1, )"
                       R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(width)
            .arg(height)
            .toUtf8());
    // Closing flushes the text, so the platform plugin finds the whole file when it opens it by
    // name.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    return true;
}

/*
 * Weighs the sizes GifFile has gathered against a limit derived from the screen, without decoding
 * a picture.
 */
#include "picture/GifDecodingLimit.h"

#include "picture/GifFile.h"

#include <algorithm>

QSize GifDecodingLimit::drawnScreen(const GifFile& file)
{
    QSize screen = file.logicalScreenSize();
    if (screen.width() == 0)
        screen.setWidth(file.imagesExtent().width());
    if (screen.height() == 0)
        screen.setHeight(file.imagesExtent().height());
    return screen;
}

qint64 GifDecodingLimit::imageAllowance(QSize drawnScreen)
{
    const qint64 area = qint64(drawnScreen.width()) * drawnScreen.height();
    // A 320 x 200 screen gives 4 * 64000 = 256000, raised to 1048576; 4096 x 4096 gives 67108864,
    // cut to 33554432.
    return std::min(largestArea, std::max(screenFactor * area, smallAllowance));
}

bool GifDecodingLimit::allows(const GifFile& file)
{
    const QSize screen = drawnScreen(file);
    // The allowance covers images only, so an oversized screen holding small images must be
    // refused here.
    if (qint64(screen.width()) * screen.height() > largestArea)
        return false;
    const qint64 allowance = imageAllowance(screen);
    return file.largestDeclaredArea() <= allowance && file.largestPixelCount() <= allowance;
}

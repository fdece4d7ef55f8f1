#pragma once

#include <QByteArrayView>
#include <QImage>

// Decodes the window's own pictures: uncompressed 16-colour device-independent bitmaps, as a
// .bmp file or as the first image of a .ico file. Qt's readers do the same at start-up for
// more than the window's whole layout costs, since the first read scans the image plugins and
// the icon's mask goes through a colour-space table. Anything else, or a file that does not
// hold what its headers say, gives a null image; the caller then falls back on Qt's readers.
class SixteenColourBitmap
{
public:
    // An 8-bit indexed image with the file's palette.
    static QImage fromBmp(QByteArrayView file);
    // A 32-bit image whose pixels the icon's mask marks are fully transparent.
    static QImage fromIco(QByteArrayView file);

    // Larger pictures are refused; the window's own are far smaller.
    static constexpr int maximumSide = 4096;
};

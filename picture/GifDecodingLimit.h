#pragma once

#include <QSize>

class GifFile;

// How many pixels a GIF picture may make the decoder go through before the picture window
// refuses it. Qt's decoder runs on the GUI thread one image (frame) at a time: the first when
// the file is loaded, each further one at its animation step. It clips what it draws to the
// logical screen, so memory stays small, but it steps through every pixel the compressed data
// decodes to: one image of 65535 x 65535 pixels in a 3 MB file held the window for 20 s, and
// a click waits for the image being decoded. Within this limit an image decodes in about
// 0.2 s at most (bench/ui, GifPictureBench), so the window answers within one image's decoding.
class GifDecodingLimit
{
public:
    // 8192 x 4096: the largest picture that Qt's image reader agrees to allocate (its limit
    // of 128 MiB at 4 bytes a pixel), which still holds a whole 8K screen (7680 x 4320).
    static constexpr qint64 largestArea = qint64(8192) * 4096;
    // An image may reach past the logical screen, which the decoder cuts away, but by little:
    // it may decode to this many times the screen's area...
    static constexpr qint64 screenFactor = 4;
    // ...and always to this many pixels, so that a small screen with a larger image (as some
    // encoders write) still shows.
    static constexpr qint64 smallAllowance = qint64(1024) * 1024;

    // The screen the decoder draws on: the logical screen, where the header gives 0 the
    // extent of the images.
    static QSize drawnScreen(const GifFile& file);
    // The most pixels one image may decode to (or declare) on such a screen.
    static qint64 imageAllowance(QSize drawnScreen);

    // Whether the picture stays within the limit: its screen no larger than largestArea, and
    // each image's declared area and decoded pixels within imageAllowance.
    static bool allows(const GifFile& file);
};

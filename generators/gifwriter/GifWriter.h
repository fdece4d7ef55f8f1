#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

// Writes GIF files for tests and the demo disc: a logical screen with a global colour table
// and one or more images (frames) of palette indices, LZW-compressed as the format asks.
// The logical screen and the frames are set separately, so a fixture can make them disagree.
class GifWriter
{
public:
    // palette: up to 256 colours as 0xRRGGBB; it is padded to a power of two.
    GifWriter(const QSize& logicalScreen, const QList<quint32>& palette);

    // One palette index per pixel, row by row, area.width() * area.height() of them.
    // delay: hundredths of a second before the next frame. A file with delays is an animation
    // that repeats for ever.
    GifWriter& addFrame(const QRect& area, const QByteArray& indices, int delay = 0);
    // A frame whose descriptor declares area while its data holds any number of indices:
    // a file that has the decoder go through far more (or fewer) pixels than it shows.
    GifWriter& addMismatchedFrame(const QRect& area, const QByteArray& indices);

    // The whole file; version "87a" or "89a" (89a when a frame carries a delay).
    QByteArray data() const;

    // A file of one frame filling the logical screen in one colour.
    static QByteArray solid(const QSize& size, quint32 rgb);

private:
    struct Frame
    {
        QRect area;
        QByteArray indices;
        int delay = 0;
    };

    QSize m_logicalScreen;
    QList<quint32> m_palette;
    QList<Frame> m_frames;
};

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class RegularFileReader;

// A GIF file read for the picture window: the first image, and the logical screen size from
// the file's header, which is the size the window takes (where the header gives 0, the size
// the images cover).
class GifPicture
{
public:
    // No screenshot comes near this; a larger file is refused before it is read.
    static constexpr qint64 maximumFileSize = qint64(64) << 20;

    // Reads the file at hostPath as a GIF, whatever its content looks like. Throws
    // FileOpenError (naming hostPath) when it cannot be opened or read or is no regular file,
    // or is larger than maximumFileSize; InvalidGraphicError with the decoder's message when
    // it is not a complete GIF picture, or with a German one naming hostPath when its images
    // would take too long to decode (GifDecodingLimit).
    static GifPicture load(const QString& hostPath);
    static GifPicture load(const QString& hostPath, const RegularFileReader& reader);
    // The same for a file's bytes already read; hostPath only names it in messages.
    static GifPicture fromData(const QByteArray& data, const QString& hostPath);

    QImage image() const { return m_image; }
    QSize size() const { return m_size; }
    // The file's bytes when it holds more than one image, for playing it; empty otherwise.
    QByteArray animation() const { return m_animation; }

private:
    QImage m_image;
    QSize m_size;
    QByteArray m_animation;
};

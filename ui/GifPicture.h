#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A GIF file read for the picture window: the first image, and the logical screen size from
// the file's header, which is the size the window takes (where the header gives 0, the size
// the images cover).
class GifPicture
{
public:
    // Reads the file at hostPath as a GIF, whatever its content looks like. Throws
    // FileOpenError (naming hostPath) when it cannot be opened or read, InvalidGraphicError
    // with the decoder's message when it is not a complete GIF picture.
    static GifPicture load(const QString& hostPath);
    // The same for a file's bytes already read (from a disc image): throws InvalidGraphicError
    // only.
    static GifPicture fromBytes(const QByteArray& data);

    QImage image() const { return m_image; }
    QSize size() const { return m_size; }
    // The file's bytes when it holds more than one image, for playing it; empty otherwise.
    QByteArray animation() const { return m_animation; }

private:
    QImage m_image;
    QSize m_size;
    QByteArray m_animation;
};

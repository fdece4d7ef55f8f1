#pragma once

#include <QByteArrayView>
#include <QRect>
#include <QSize>
#include <QString>

// What the picture window needs to know of a GIF file before it is decoded: whether it is one
// at all, its logical screen size (the size the window takes), whether its blocks are
// complete, and how many pixels its images make the decoder go through. Qt's decoder draws a
// file cut inside its image data without complaint, with the missing rows black; reading the
// block structure here lets such a file be refused.
//
// Works on the bytes alone (no file, no GUI), so it can be fed any input.
class GifFile
{
public:
    enum class Problem {
        None,
        InvalidSignature, // the first three bytes are not "GIF" in any letter case
        Truncated,        // the data ends inside the header or inside a block
    };

    static GifFile read(QByteArrayView data);

    Problem problem() const { return m_problem; }
    // The message for the problem, in the decoder's language (English); empty for None.
    QString errorString() const;

    // From the logical screen descriptor; empty when the data ends before it.
    QSize logicalScreenSize() const { return m_logicalScreenSize; }
    // The complete images (frames) met before the trailer or the end of the data.
    int imageCount() const { return m_imageCount; }

    // What decoding will cost, for refusing a picture that would take too long (see
    // GifDecodingLimit). The extent reaches from the screen's corner to the farthest edge of
    // any image; the largest area is width x height of the largest image descriptor; the
    // pixel count is the most pixels any one image's data decodes to, which may be far more
    // than its area.
    QSize imagesExtent() const { return m_imagesExtent; }
    qint64 largestDeclaredArea() const { return m_largestDeclaredArea; }
    qint64 largestPixelCount() const { return m_largestPixelCount; }

private:
    Problem m_problem = Problem::None;
    QSize m_logicalScreenSize;
    int m_imageCount = 0;
    QSize m_imagesExtent = QSize(0, 0);
    qint64 m_largestDeclaredArea = 0;
    qint64 m_largestPixelCount = 0;
};

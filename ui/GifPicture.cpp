#include "ui/GifPicture.h"

#include "picture/GifDecodingLimit.h"
#include "picture/GifFile.h"
#include "platform/RegularFileReader.h"
#include "ui/FileOpenError.h"
#include "ui/InvalidGraphicError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

GifPicture GifPicture::load(const QString& hostPath)
{
    return load(hostPath, RegularFileReader(maximumFileSize));
}

GifPicture GifPicture::load(const QString& hostPath, const RegularFileReader& reader)
{
    const RegularFileReader::Contents contents = reader.read(hostPath);
    switch (contents.status) {
    case RegularFileReader::Status::Read:
        break;
    case RegularFileReader::Status::TooLarge:
        throw FileOpenError(hostPath, FileOpenError::Reason::TooLarge);
    case RegularFileReader::Status::CannotOpen:
    case RegularFileReader::Status::NotRegularFile:
        throw FileOpenError(hostPath);
    }
    return fromData(contents.data, hostPath);
}

GifPicture GifPicture::fromData(const QByteArray& data, const QString& hostPath)
{
    const GifFile gif = GifFile::read(data);
    if (gif.problem() != GifFile::Problem::None)
        throw InvalidGraphicError(gif.errorString());
    if (!GifDecodingLimit::allows(gif))
        throw InvalidGraphicError(
            QCoreApplication::translate("GifPicture", "Datei %1 enthält ein zu großes Bild")
                .arg(hostPath));

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Forced to GIF: a PNG or BMP under the .gif name must not be taken by another reader.
    QImageReader reader(&buffer, "gif");
    reader.setDecideFormatFromContent(false);
    GifPicture picture;
    picture.m_image = reader.read();
    if (picture.m_image.isNull())
        throw InvalidGraphicError(reader.errorString());
    picture.m_size = gif.logicalScreenSize();
    if (gif.imageCount() > 1)
        picture.m_animation = data;
    // A window without width or height can be neither seen nor clicked, and this modal one
    // would then never close. Such a file (some encoders write a 0 x 0 screen) is shown at the
    // size its images cover, which is what the decoder draws.
    if (picture.m_size.width() == 0)
        picture.m_size.setWidth(picture.m_image.width());
    if (picture.m_size.height() == 0)
        picture.m_size.setHeight(picture.m_image.height());
    return picture;
}

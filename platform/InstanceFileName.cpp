/*
 * Masks the title's first characters, then appends a digest that separates titles masked alike.
 */
#include "platform/InstanceFileName.h"

#include <QCryptographicHash>

QString InstanceFileName::of(const QString& title)
{
    QString name;
    for (const QChar c : title.left(prefixLength)) {
        // Explicit ranges, since QChar::isLetterOrNumber() also accepts non-ASCII letters;
        // "my-app" gives "my_app".
        const bool plain =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        name += plain ? c : u'_';
    }
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
    return name + u'-' + QString::fromLatin1(hash.toHex().left(hashLength));
}

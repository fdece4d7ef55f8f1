#pragma once

#include <QByteArray>
#include <QString>

// A description text of a disc as characters. Such texts were written under DOS (code page
// 437 or 850, with line-drawing characters) or under Windows (code page 1252), later also in
// UTF-8, and they carry the end-of-line and end-of-file marks of their systems.
class TextDecoder
{
public:
    enum class Encoding { Utf8, Cp437, Cp850, Cp1252, NotText };

    // Valid UTF-8 is read as UTF-8; otherwise the code page whose characters fit the text best
    // is used, and `catalogCodePage` (an iconv name such as "CP850" or "WINDOWS-1252") decides
    // between equally good ones. CR LF and a lone CR become LF; a Ctrl-Z and what follows it at
    // the end are dropped. Bytes with many NULs are no text: text() is empty then.
    TextDecoder(const QByteArray& bytes, const QString& catalogCodePage);

    Encoding encoding() const { return m_encoding; }
    bool isText() const { return m_encoding != Encoding::NotText; }
    QString text() const { return m_text; }

private:
    Encoding m_encoding = Encoding::NotText;
    QString m_text;
};

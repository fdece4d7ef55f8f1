#pragma once

#include "catalog/CodePage.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

// Turns one line of the table that --dump prints (ten values separated by tabs, UTF-8, with
// the escapes \t \n \r \\ \xHH) into one record of programm.DBF in a code page. A text is
// encoded with the very table the reader decodes with, so every value it takes reads back as
// it was written; trailing blanks are padding, as the program reads them. A number must fit
// N(2,0) (-9 to 99); a logical is T, F or empty; an empty number or logical is stored blank
// and reads as 0 or F.
class TableLineEncoder
{
public:
    struct Refusal
    {
        int column; // 1 to 10, or 11 and beyond for a surplus value
        QString reason;
    };

    // codePageLabel names the code page in refusals ("cp850").
    TableLineEncoder(const CodePage& codePage, const QString& codePageLabel);

    // Writes storedRecordLength bytes to record (an active record); the line is given without
    // its newline. Returns why the line cannot be stored instead; record is then undefined.
    std::optional<Refusal> encode(std::string_view line, char* record) const;

private:
    std::optional<QString> encodeText(std::string_view value, char* out, int width) const;

    std::vector<qint16> m_byteOf; // code point (BMP) -> byte, -1 for none
    QString m_label;
};

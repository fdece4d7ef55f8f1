#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <string>

class CodePage;

// terminalText() of a stored text decoded in a code page, a byte at a time: a single-byte code
// page maps each byte to one character, and terminalText() writes each character on its own,
// so the printed text of every byte can be looked up. Gives exactly
// terminalText(codePage.decode(bytes)) without making a QString for each value, which is most
// of the time of printing a large view.
class StoredText
{
public:
    explicit StoredText(const CodePage& codePage);

    void append(std::string& out, QByteArrayView stored) const;

private:
    // Bytes printed as one byte of their own (printable ASCII except the backslash).
    std::array<bool, 256> m_same{};
    std::array<std::string, 256> m_printed;
};

/*
 * Prints stored bytes through two tables of 256 entries that the constructor fills once, so
 * append() decodes nothing.
 */
#include "tools/catalog/StoredText.h"

#include "catalog/CodePage.h"
#include "tools/catalog/TerminalText.h"

StoredText::StoredText(const CodePage& codePage)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char b = static_cast<char>(byte);
        const auto i = static_cast<size_t>(byte);
        m_printed[i] = terminalText(codePage.decode(&b, 1)).toStdString();
        m_same[i] = m_printed[i].size() == 1 && m_printed[i][0] == b;
    }
}

// Bytes that print as themselves gather into a run, appended together when another byte, printed
// from the table, ends it; the last run follows the loop.
void StoredText::append(std::string& out, QByteArrayView stored) const
{
    const char* p = stored.data();
    const qsizetype size = stored.size();
    qsizetype run = 0; // bytes printed as they are, not yet appended
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<quint8>(p[i]);
        if (m_same[byte])
            continue;
        out.append(p + run, static_cast<size_t>(i - run));
        out += m_printed[byte];
        run = i + 1;
    }
    out.append(p + run, static_cast<size_t>(size - run));
}

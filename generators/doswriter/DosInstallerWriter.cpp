#include "generators/doswriter/DosInstallerWriter.h"

#include <QList>

#include <iconv.h>

namespace {

// A .COM program is loaded at offset 100h of its segment.
constexpr int loadAddress = 0x100;
// Where the read file is kept: far behind the program, well below the stack at the top.
constexpr int bufferAddress = 0x4000;
constexpr int bufferSize = 0x2000;

// Machine code of the 8086 with the few instructions the installer needs, and one forward
// label: the conditional jumps to the failure report.
class Code
{
public:
    void bytes(std::initializer_list<int> values)
    {
        for (const int v : values)
            m_code.append(char(v));
    }
    void word(int value) { bytes({value & 0xff, (value >> 8) & 0xff}); }
    void movAh(int value) { bytes({0xB4, value}); }
    void movAx(int value) { bytes({0xB8}), word(value); }
    void movCx(int value) { bytes({0xB9}), word(value); }
    void movDx(int value) { bytes({0xBA}), word(value); }
    void movBxAx() { bytes({0x89, 0xC3}); }
    void int21() { bytes({0xCD, 0x21}); }
    void jcToFailure()
    {
        bytes({0x72, 0});
        m_failureJumps.append(m_code.size() - 1);
    }
    void failureHere()
    {
        for (const qsizetype at : std::as_const(m_failureJumps))
            m_code[at] = char(m_code.size() - (at + 1));
    }
    QByteArray code() const { return m_code; }
    qsizetype size() const { return m_code.size(); }

private:
    QByteArray m_code;
    QList<qsizetype> m_failureJumps;
};

// DOS prints up to the '$'; one inside the text would end it early.
QByteArray dollarText(const QString& text)
{
    QByteArray bytes = DosInstallerWriter::cp437(text);
    bytes.replace('$', 'S');
    return bytes + "\r\n$";
}

} // namespace

QByteArray DosInstallerWriter::cp437(const QString& text)
{
    QByteArray out;
    iconv_t cd = iconv_open("CP437", "UTF-32LE");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    for (const char32_t c : text.toUcs4()) {
        char in[4] = {char(c & 0xff), char((c >> 8) & 0xff), char((c >> 16) & 0xff),
                      char((c >> 24) & 0xff)};
        char converted[4];
        char* inPtr = in;
        size_t inLeft = sizeof in;
        char* outPtr = converted;
        size_t outLeft = sizeof converted;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            out.append('?');
        else
            out.append(converted, outPtr - converted);
    }
    iconv_close(cd);
    return out;
}

QByteArray DosInstallerWriter::program(const QString& folder, const QString& name)
{
    // The data first, jumped over; its addresses are known before the code is written.
    const QList<QByteArray> data = {
        dollarText(QStringLiteral("Installation von ") + name + QStringLiteral(" ...")),
        "INSTALL.DAT" + QByteArray(1, '\0'),
        "C:\\" + folder.toLatin1() + QByteArray(1, '\0'),
        "C:\\" + folder.toLatin1() + "\\INSTALL.TXT" + QByteArray(1, '\0'),
        dollarText(name + QStringLiteral(" ist installiert: C:\\") + folder +
                   QStringLiteral("\\INSTALL.TXT")),
        dollarText(QStringLiteral("Die Installation ist fehlgeschlagen.")),
    };
    QList<int> address;
    QByteArray block;
    for (const QByteArray& item : data) {
        address.append(loadAddress + 3 + int(block.size()));
        block += item;
    }
    const int greeting = address.at(0), source = address.at(1), targetFolder = address.at(2),
              target = address.at(3), done = address.at(4), failed = address.at(5);

    Code c;
    c.movAh(0x09), c.movDx(greeting), c.int21();                  // print the greeting
    c.movAx(0x3D00), c.movDx(source), c.int21(), c.jcToFailure(); // open INSTALL.DAT to read
    c.movBxAx();
    c.movAh(0x3F), c.movCx(bufferSize), c.movDx(bufferAddress), c.int21(); // read
    c.jcToFailure();
    c.bytes({0x50});                                 // push ax: the bytes read
    c.movAh(0x3E), c.int21();                        // close
    c.movAh(0x39), c.movDx(targetFolder), c.int21(); // make the folder; it may exist
    c.movAh(0x3C), c.bytes({0x31, 0xC9}), c.movDx(target), c.int21(); // create, no attributes
    c.bytes({0x59});                                                  // pop cx: the bytes to write
    c.jcToFailure();
    c.movBxAx();
    c.movAh(0x40), c.movDx(bufferAddress), c.int21(), c.jcToFailure(); // write
    c.movAh(0x3E), c.int21();                                          // close
    c.movAh(0x09), c.movDx(done), c.int21();
    c.movAx(0x4C00), c.int21(); // end, exit code 0
    c.failureHere();
    c.movAh(0x09), c.movDx(failed), c.int21();
    c.movAx(0x4C01), c.int21(); // end, exit code 1

    QByteArray com;
    com.append(char(0xE9)); // jmp near over the data
    com.append(char(block.size() & 0xff));
    com.append(char((block.size() >> 8) & 0xff));
    com += block;
    com += c.code();
    return com;
}

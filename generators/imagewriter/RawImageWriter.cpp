/*
 * Expands 2048-byte sectors into raw 2352-byte CD sectors and describes the result in a cue sheet.
 * write() reads the .iso in runs, has encodeSector build each sector in memory, appends silent
 * audio sectors and writes the sheet last, once the .bin is complete. Within a sector the order is
 * fixed: header and data first, then the EDC over them, then the P parity, and last the Q parity,
 * since each step covers bytes the earlier ones wrote.
 */
#include "generators/imagewriter/RawImageWriter.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Lookup tables for the parity arithmetic in GF(256) and for the bytewise checksum.
struct Tables
{
    std::array<quint8, 256> eccF{};
    std::array<quint8, 256> eccB{};
    std::array<quint32, 256> edc{};

    Tables()
    {
        for (quint32 i = 0; i < 256; ++i) {
            // eccF doubles a value in the field: 0x80 becomes 0x100 ^ 0x11d = 0x1d. eccB undoes
            // multiplication by 3, which is i ^ j, so eccB[0x9d] is 0x80.
            const quint32 j = (i << 1) ^ ((i & 0x80) ? 0x11d : 0);
            eccF[i] = static_cast<quint8>(j);
            eccB[i ^ j] = static_cast<quint8>(i);
            quint32 e = i;
            for (int k = 0; k < 8; ++k)
                e = (e >> 1) ^ ((e & 1) ? 0xd8018001 : 0);
            edc[i] = e;
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

quint32 edcOf(const unsigned char* data, size_t size)
{
    quint32 edc = 0;
    for (size_t i = 0; i < size; ++i)
        edc = (edc >> 8) ^ tables().edc[(edc ^ data[i]) & 0xff];
    return edc;
}

void putLe32(unsigned char* at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The P (86 columns of 24) or Q (52 diagonals of 43) parity over bytes 12.. of the sector.
void eccBlock(const unsigned char* src, int majorCount, int minorCount, int majorMult, int minorInc,
              unsigned char* dest)
{
    const int size = majorCount * minorCount;
    for (int major = 0; major < majorCount; ++major) {
        // For P this is simply the column number, and steps of 86 walk down the column. For Q,
        // major 3 starts at 87 and goes on to 175, 263 and so on, wrapping at 2236; the steps are
        // even, so a walk stays on odd or even bytes.
        int index = (major >> 1) * majorMult + (major & 1);
        quint8 a = 0;
        quint8 b = 0;
        for (int minor = 0; minor < minorCount; ++minor) {
            const quint8 t = src[index];
            index += minorInc;
            if (index >= size)
                index -= size;
            a ^= t;
            b ^= t;
            a = tables().eccF[a];
        }
        // Solves for the two parity bytes that make both the plain and the weighted sum of the
        // line zero; they are stored majorCount bytes apart.
        a = tables().eccB[tables().eccF[a] ^ b];
        dest[major] = a;
        dest[major + majorCount] = a ^ b;
    }
}

void eccGenerate(unsigned char* sector, bool zeroAddress)
{
    unsigned char address[4] = {};
    // The four bytes, mode byte included, count as zero only during the calculation and are put
    // back afterwards.
    if (zeroAddress) {
        std::memcpy(address, sector + 12, 4);
        std::memset(sector + 12, 0, 4);
    }
    eccBlock(sector + 12, 86, 24, 2, 86, sector + 0x81c);
    // Q covers 2236 bytes from offset 12, which ends at 0x8c8 and so includes the P parity just
    // written.
    eccBlock(sector + 12, 52, 43, 86, 88, sector + 0x8c8);
    if (zeroAddress)
        std::memcpy(sector + 12, address, 4);
}

// For 0 to 99 only: 59 becomes 0x59.
unsigned char bcd(qint64 value)
{
    return static_cast<unsigned char>((value / 10) * 16 + value % 10);
}

// Counts from the start of the .bin, without the 150 frames a sector address adds: 5000 gives
// 01:06:50.
QByteArray msf(qint64 frames)
{
    return QStringLiteral("%1:%2:%3")
        .arg(frames / 4500, 2, 10, QLatin1Char('0'))
        .arg((frames / 75) % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % 75, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

void RawImageWriter::encodeSector(const char* data, qint64 lba, Mode mode, unsigned char* out)
{
    // Clearing everything first also supplies the zero bytes around the sync pattern and, in Mode
    // 1, the eight between EDC and parity.
    std::memset(out, 0, 2352);
    std::memset(out + 1, 0xff, 10);
    // LBA 0 becomes 00:02:00, LBA 16 becomes 00:02:16.
    const qint64 address = lba + 150;
    out[12] = bcd(address / 4500);
    out[13] = bcd((address / 75) % 60);
    out[14] = bcd(address % 75);
    if (mode == Mode::Mode1) {
        out[15] = 1;
        std::memcpy(out + 16, data, 2048);
        putLe32(out + 0x810, edcOf(out, 0x810));
        eccGenerate(out, false);
    } else {
        out[15] = 2;
        // Subheader, twice: file 0, channel 0, submode "data", coding 0.
        const unsigned char subheader[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
        std::memcpy(out + 16, subheader, 8);
        std::memcpy(out + 24, data, 2048);
        putLe32(out + 0x818, edcOf(out + 16, 0x808));
        eccGenerate(out, true);
    }
}

bool RawImageWriter::write(const QString& isoPath, const QString& binPath, const QString& cuePath,
                           Mode mode, int audioSectors)
{
    QFile iso(isoPath);
    QFile bin(binPath);
    if (!iso.open(QIODevice::ReadOnly) || !bin.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A remainder shorter than 2048 bytes is left out.
    const qint64 sectors = iso.size() / 2048;
    constexpr qint64 run = 256;
    std::vector<char> data(run * 2048);
    std::vector<unsigned char> raw(run * 2352);
    for (qint64 first = 0; first < sectors; first += run) {
        const qint64 count = std::min(run, sectors - first);
        if (iso.read(data.data(), count * 2048) != count * 2048)
            return false;
        for (qint64 i = 0; i < count; ++i)
            encodeSector(data.data() + i * 2048, first + i, mode, raw.data() + i * 2352);
        if (bin.write(reinterpret_cast<const char*>(raw.data()), count * 2352) != count * 2352)
            return false;
    }
    const QByteArray silence(2352, '\0');
    for (int i = 0; i < audioSectors; ++i) {
        if (bin.write(silence) != silence.size())
            return false;
    }
    // Buffered data may fail to reach the disk only here, so the sheet isn't written before this
    // succeeds.
    if (!bin.flush())
        return false;

    QByteArray cue = "FILE \"" + QFileInfo(binPath).fileName().toUtf8() + "\" BINARY\n";
    cue += mode == Mode::Mode1 ? "  TRACK 01 MODE1/2352\n" : "  TRACK 01 MODE2/2352\n";
    cue += "    INDEX 01 00:00:00\n";
    if (audioSectors > 0) {
        cue += "  TRACK 02 AUDIO\n";
        cue += "    INDEX 01 " + msf(sectors) + "\n";
    }
    QFile sheet(cuePath);
    return sheet.open(QIODevice::WriteOnly | QIODevice::Truncate) && sheet.write(cue) == cue.size();
}

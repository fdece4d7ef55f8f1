#pragma once

#include <QString>

// Writes a raw disc image (.bin of 2352-byte sectors and its .cue sheet) from an .iso of
// 2048-byte sectors, as a CD writer lays a data track out: each sector with its sync pattern,
// its address (minute, second, frame of LBA + 150, in BCD), its mode byte, and for MODE1 the
// EDC and the P and Q parity (ECC); for MODE2 XA form 1 the subheader, EDC and ECC, computed with
// the address taken as zero. A mixed-mode image has an audio track of silence after the data.
// For the demo disc, the benchmarks and the tests; the program only reads images.
class RawImageWriter
{
public:
    enum class Mode { Mode1, Mode2Form1 };

    // Writes binPath and cuePath (naming the .bin by its file name); audioSectors > 0 adds a
    // second track, AUDIO, of that many silent sectors. False when a file cannot be written.
    static bool write(const QString& isoPath, const QString& binPath, const QString& cuePath,
                      Mode mode, int audioSectors = 0);

    // One raw sector of 2352 bytes from 2048 data bytes at logical block `lba`.
    static void encodeSector(const char* data, qint64 lba, Mode mode, unsigned char* out);
};

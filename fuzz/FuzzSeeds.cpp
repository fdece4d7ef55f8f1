// veltrana-fuzz-seeds DIR: writes the seed corpora into DIR/TARGET/, made by the project's own
// writers, so that fuzzing starts from files and texts the program really meets.
#include "catalog/CodePage.h"
#include "catalog/FilterBuilder.h"
#include "generators/dbasewriter/CatalogFixture.h"
#include "generators/dbasewriter/DbfWriter.h"
#include "generators/doswriter/DosInstallerWriter.h"
#include "generators/gifwriter/GifWriter.h"
#include "generators/imagewriter/RawImageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Creates the folder on demand, so a seeder can start with an empty DIR. The result of mkpath is
// not looked at, because a missing folder makes the open below fail. A file of the same name is
// replaced, and a failed open or short write throws, which ends the whole run in main().
void writeSeed(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(dir);
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

// Steps that visit every operation of the catalog target once, before the file.
QByteArray withSteps(const QByteArray& file)
{
    // The explicit length is needed because the array holds NULs, the very first byte among them:
    // without it QByteArray would stop there and the steps would be empty. It has to follow any
    // change to the bytes, here 16 in the first literal and 8 in the second.
    const QByteArray steps("\x00\x25\x05\x02\x06\x01\x07\x10\x08\x41\x09\x02\x03\x00\x04\x00"
                           "\x02\x00\x09\x01\x00\x06\x01\x00",
                           24);
    // A single length byte comes first, so that the steps can be told from the file behind them:
    // 24 is stored as 0x18, the steps take offsets 1 to 24 and the file starts at offset 25. More
    // than 255 steps would not fit this byte.
    return char(steps.size()) + steps + file;
}

// Takes the writer by value and appends to whatever the caller has already set or added. The four
// records cover a blank SYSTEM, a blank TYP, the TOP values T, F and ?, and a deleted record.
QByteArray catalog(DbfWriter writer)
{
    // The order of the chain matters: markLastDeleted() acts on the record added just before it,
    // so "Drei" is the deleted one and "vier" stays live behind it.
    writer.addRecord(catalogRow(QStringLiteral("Eins"), QStringLiteral("1"), QStringLiteral("1")))
        .addRecord(catalogRow(QStringLiteral("Zwei"), QStringLiteral(""), QStringLiteral("2"),
                              QStringLiteral("T")))
        .addRecord(catalogRow(QStringLiteral("Drei"), QStringLiteral("3"), QStringLiteral(""),
                              QStringLiteral("?")))
        .markLastDeleted()
        .addRecord(catalogRow(QStringLiteral("vier"), QStringLiteral("2"), QStringLiteral("4")));
    return writer.toBytes();
}

// Each seed bends one property of the same small catalog. Header lengths, counts and truncation
// are only stored by their setters and applied in toBytes(), so they can be set before catalog()
// adds the records.
void catalogSeeds(const QString& dir)
{
    writeSeed(dir, QStringLiteral("dbase3"), withSteps(catalog(catalogWriter())));
    // The low three bits of 0x04 choose the level 7 layout in DbfWriter, with its longer header
    // and 48-byte descriptors.
    writeSeed(dir, QStringLiteral("dbase7"), withSteps(catalog(catalogWriter(0x04))));
    // 0xF5 & 0x07 is 5, so this file keeps the 32-byte layout and differs from the "dbase3" seed
    // in its version byte alone.
    writeSeed(dir, QStringLiteral("foxpro"), withSteps(catalog(catalogWriter(0xF5))));
    // The encoding must be set before addRecord(), which converts the text at once. The umlaut
    // record therefore comes first and the four usual ones follow it, five in all.
    writeSeed(dir, QStringLiteral("cp850"),
              withSteps(catalog(
                  catalogWriter().setLanguageDriver(0x02).setTextEncoding("CP850").addRecord(
                      catalogRow(QStringLiteral("Öl für Ärzte"))))));
    // The header claims 9 records while 4 are stored.
    writeSeed(dir, QStringLiteral("lying_count"),
              withSteps(catalog(catalogWriter().setHeaderRecordCount(9))));
    // Seven bytes are the end marker and the last six bytes of "vier", which are its SYSTEM, TYP,
    // SETUP and TOP columns (2 + 2 + 1 + 1).
    writeSeed(dir, QStringLiteral("truncated"), withSteps(catalog(catalogWriter().truncateBy(7))));
    writeSeed(
        dir, QStringLiteral("no_terminator_no_end"),
        withSteps(catalog(catalogWriter().setDescriptorTerminator(false).setEndMarker(false))));
    // Both lengths exceed what the columns need: each record of 484 bytes is filled with 16 blanks
    // to 500, and the header of 353 bytes with 47 NULs to 400, so a reader has to go by the
    // lengths in the header.
    writeSeed(dir, QStringLiteral("long_record"),
              withSteps(catalog(catalogWriter().setRecordLength(500).setHeaderLength(400))));
    writeSeed(dir, QStringLiteral("empty"), withSteps(catalogWriter().toBytes()));

    // Extra and reordered columns, a long text width in the decimal count, NUL padding.
    DbfWriter wide(0x03);
    wide.addField({"LONGTEXT", 'C', 300, 0}).addField({"WHEN", 'D', 8, 0});
    QList<DbfWriter::Field> fields = catalogFields();
    // Fields and row are reversed alike, since values are matched to columns by position; TOP now
    // follows the two extra columns and NAME comes last.
    std::reverse(fields.begin(), fields.end());
    for (const DbfWriter::Field& f : fields)
        wide.addField(f);
    QList<QString> row = catalogRow(QStringLiteral("Fünf"));
    std::reverse(row.begin(), row.end());
    wide.addRecord(QList<QString>{QStringLiteral("lang"), QStringLiteral("20240131")} + row);
    // Raw values skip the encoding and the right alignment of numbers, so "3" stands at the left
    // of its two-byte column. The last value needs its length of 8 to keep the NULs inside and
    // behind the name; blanks then fill the column up to 30 bytes.
    wide.addRawRecord(
        {"x", "20240131", "T", "F", "3", " 2", "", "", "", "", "", QByteArray("Se\0chs\0\0", 8)});
    writeSeed(dir, QStringLiteral("wide"), withSteps(wide.toBytes()));
}

void filterSeeds(const QString& dir)
{
    // One counter names the files of both loops, so the texts below continue at 48 after the 6 * 8
    // combinations and overwrite none of them.
    int n = 0;
    for (int tab = -1; tab <= 4; ++tab) {
        for (int boxes = 0; boxes < 8; ++boxes) {
            // The bits of boxes stand for the three flags in order: 5 is binary 101 and sets the
            // first and the third.
            const FilterState state{(boxes & 1) != 0, (boxes & 2) != 0, (boxes & 4) != 0, tab};
            writeSeed(dir, QString::number(n++), buildFilterText(state).toUtf8());
        }
    }
    // Written by hand to vary what the loops above may not: lower-case words, doubled blanks, a
    // column called NAME and 32767, the largest signed 16-bit number.
    const QStringList others = {
        QStringLiteral("typ = '007' and Setup <> 'true'"), QStringLiteral("TYP = '32767'"),
        QStringLiteral("TYP = '1' AND TOP = 'true'"),      QStringLiteral("NAME = 'x'"),
        QStringLiteral("SYSTEM <> '1' and  TYP = '2'"),
    };
    for (const QString& text : others)
        writeSeed(dir, QString::number(n++), text.toUtf8());
}

void commandLineSeeds(const QString& dir)
{
    // Between them the lines hold a program without arguments, a quoted path with a blank, a tab
    // as separator, leading blanks, a quote that is never closed, an empty quoted program and
    // quotes that open in the middle of a word.
    const QStringList lines = {
        QStringLiteral("\\INSTALL\\SETUP.EXE"),
        QStringLiteral("\\SPIEL\\GO.EXE /Q /X=1"),
        QStringLiteral("\"\\Program Files\\Tool.exe\" \"a b\" c\td"),
        QStringLiteral("  prog\t  \"unclosed arg"),
        QStringLiteral("\"\" x\"y z\"w"),
    };
    int n = 0;
    for (const QString& line : lines)
        writeSeed(dir, QString::number(n++), line.toUtf8());
}

void gifFileSeeds(const QString& dir)
{
    writeSeed(dir, QStringLiteral("solid"), GifWriter::solid(QSize(4, 3), 0x336699));
    // The frame is smaller than the screen and set off from its corner. Its 3 * 2 pixels need six
    // palette indexes, and the length is given because the first index is a NUL.
    writeSeed(dir, QStringLiteral("frame_inside_screen"),
              GifWriter(QSize(100, 80), {0xff0000, 0x00ff00, 0x0000ff})
                  .addFrame(QRect(10, 5, 3, 2), QByteArray("\0\1\2\2\1\0", 6))
                  .data());
    // The second frame covers just the lower right pixel of the 2 * 2 screen, so the frames differ
    // in size and position.
    writeSeed(dir, QStringLiteral("animation"),
              GifWriter(QSize(2, 2), {0x000000, 0xffffff})
                  .addFrame(QRect(0, 0, 2, 2), QByteArray(4, '\0'), 5)
                  .addFrame(QRect(1, 1, 1, 1), QByteArray(1, '\1'), 5)
                  .data());
    // The screen has no area, yet the frame has four pixels and lies outside it.
    writeSeed(dir, QStringLiteral("zero_screen"),
              GifWriter(QSize(0, 0), {0x000000, 0xffffff})
                  .addFrame(QRect(1, 1, 2, 2), QByteArray(4, '\1'))
                  .data());
}

// The structure reader's seeds, and pictures that the limit refuses or that decode to many
// pixels within it.
void gifPictureSeeds(const QString& dir)
{
    gifFileSeeds(dir);
    // The frame declares 65535 * 65535 pixels, about 4.29 billion, but carries data for 16, so the
    // declared size alone makes it huge.
    writeSeed(dir, QStringLiteral("declares_huge_image"),
              GifWriter(QSize(64, 48), {0x000000, 0xffffff})
                  .addMismatchedFrame(QRect(0, 0, 65535, 65535), QByteArray(16, '\1'))
                  .data());
    // The reverse case: a modest 256 pixels are declared, while the data expands to 100000.
    writeSeed(dir, QStringLiteral("decodes_past_its_size"),
              GifWriter(QSize(16, 16), {0x000000, 0xffffff})
                  .addMismatchedFrame(QRect(0, 0, 16, 16), QByteArray(100000, '\0'))
                  .data());
    writeSeed(dir, QStringLiteral("large_run"), GifWriter::solid(QSize(1024, 768), 0x808080));
}

// Small images of a disc-like folder, made by genisoimage: plain (upper-case 8.3 names with
// ";1"), Joliet and Rock Ridge.
void discImageSeeds(const QString& dir)
{
    // Holds the source tree only until this function returns; each genisoimage run is waited for,
    // so none outlives it.
    QTemporaryDir source;
    const auto put = [&source](const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(source.filePath(relative)).path());
        QFile file(source.filePath(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    };
    put(QStringLiteral("disc/programm.DBF"), catalog(catalogWriter()));
    put(QStringLiteral("disc/share/Screens/EINS.gif"), GifWriter::solid(QSize(4, 3), 0x336699));
    put(QStringLiteral("disc/share/Texte/EINS.txt"), "Beschreibung\r\n\x1a");
    put(QStringLiteral("disc/PROGS/EINS/install.sh"), "#!/bin/sh\n");
    const std::pair<const char*, QStringList> kinds[] = {
        {"plain.iso", {}},
        {"joliet.iso", {QStringLiteral("-J")}},
        {"rock_ridge.iso", {QStringLiteral("-R")}},
    };
    // genisoimage writes its output file itself, without writeSeed(), so the folder has to exist
    // beforehand.
    QDir().mkpath(dir);
    for (const auto& [name, options] : kinds) {
        QProcess genisoimage;
        // The contents of "disc" become the root of the image, so programm.DBF lies at the top
        // level. The empty option list of plain.iso adds no argument.
        genisoimage.start(QStringLiteral("genisoimage"),
                          QStringList{QStringLiteral("-quiet")} + options +
                              QStringList{QStringLiteral("-o"), dir + u'/' + QLatin1String(name),
                                          source.filePath(QStringLiteral("disc"))});
        // A program that cannot be started and a run of more than a minute both make
        // waitForFinished() return false, and are reported like a nonzero exit code.
        if (!genisoimage.waitForFinished(60000) || genisoimage.exitCode() != 0)
            throw std::runtime_error("genisoimage failed (scripts/setup installs it)");
    }
}

// The same discs as raw MODE1 images: the .bin alone, since the target writes its own .cue.
void rawDiscImageSeeds(const QString& dir)
{
    // The ISO images are only an intermediate step and vanish with this folder.
    QTemporaryDir isos;
    discImageSeeds(isos.path());
    QDir().mkpath(dir);
    const QStringList names = QDir(isos.path()).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString base = QFileInfo(name).completeBaseName();
        // The .cue goes beside the ISO in the temporary folder and is dropped with it, so
        // plain.iso leaves just plain.bin among the seeds.
        if (!RawImageWriter::write(isos.filePath(name), dir + u'/' + base + QStringLiteral(".bin"),
                                   isos.filePath(base + QStringLiteral(".cue")),
                                   RawImageWriter::Mode::Mode1))
            throw std::runtime_error("cannot write the raw image of " + name.toStdString());
    }
}

// Descriptions as DOS, Windows and later editors wrote them, each after the byte that picks
// the catalog's code page (its value modulo 4) and a short maximum line length.
void textDecoderSeeds(const QString& dir)
{
    // Text that the code page cannot express throws, so that no seed is written with its
    // characters missing.
    const auto encoded = [](const char* codePage, const QString& text) {
        const std::optional<QByteArray> bytes = CodePage::fromName(codePage).encode(text);
        if (!bytes)
            throw std::runtime_error(std::string("no ") + codePage + " bytes for a seed");
        return *bytes;
    };
    const QString box = QStringLiteral("┌──────┐\r\n│ Menü │\r\n└──────┘\r\n");
    // 64 characters repeated 100 times give one line of 6400 characters without a break.
    const QString paragraph =
        QStringLiteral("Ein Absatz auf einer Zeile, wie Windows-Editoren ihn schreiben. ")
            .repeated(100);
    // The text decoder target takes the first byte modulo 4 as the code page and its quotient,
    // modulo 40, plus 2 as the line length. For "long_line" 0x27 is 39: 39 % 4 = 3 picks the last
    // entry, and 39 / 4 + 2 gives lines of at most 11. Values with NULs inside need their explicit
    // lengths.
    const std::pair<const char*, QByteArray> texts[] = {
        {"cp437_box", '\x00' + DosInstallerWriter::cp437(box) + '\x1a'},
        {"cp437_padded_end", '\x05' + DosInstallerWriter::cp437(QStringLiteral("Größe: 3 MB\r\n")) +
                                 QByteArray("\x1a\0\0\0\x1a", 5)},
        {"cp850_symbols",
         '\x01' + encoded("CP850", QStringLiteral("© 1994 Müller GmbH, § 3: Café\r\n"))},
        {"cp1252_quotes",
         '\x02' + encoded("WINDOWS-1252", QStringLiteral("„Büro“ für 20 € – Grüße\r\n"))},
        {"utf8_bom", '\x03' + QStringLiteral("\uFEFFMühle für zwei Spieler 🂡\n").toUtf8()},
        {"lone_cr", '\x04' + QByteArray("eins\rzwei\r\ndrei\x1a vier")},
        {"long_line", '\x27' + paragraph.toUtf8() + "\r\n"},
        {"long_cp437_line", '\x08' + DosInstallerWriter::cp437(QString(5000, u'═'))},
        {"not_text", '\x00' + QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff", 14)},
    };
    for (const auto& [name, bytes] : texts)
        writeSeed(dir, QLatin1String(name), bytes);
}

// One entry per fuzz target that has seeds.
const std::pair<const char*, std::function<void(const QString&)>> seeders[] = {
    {"catalog", catalogSeeds},
    {"filter", filterSeeds},
    {"command_line", commandLineSeeds},
    {"gif_file", gifFileSeeds},
    {"gif_picture", gifPictureSeeds},
    {"disc_image", discImageSeeds},
    {"disc_image_raw", rawDiscImageSeeds},
    {"text_decoder", textDecoderSeeds},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: veltrana-fuzz-seeds DIR\n", stderr);
        return 64;
    }
    // The seeders run in table order and the first exception ends the run with status 1; seeds
    // written up to then stay in DIR. A wrong number of arguments returns 64 before anything is
    // written.
    try {
        for (const auto& [target, seed] : seeders)
            seed(QString::fromLocal8Bit(argv[1]) + u'/' + QLatin1String(target));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltrana-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}

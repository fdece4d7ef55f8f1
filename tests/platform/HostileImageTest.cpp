// Images damaged or made to lead elsewhere: each is refused as a whole, or the entries that
// point past its end, into a loop or out of the tree do not exist. Nothing is ever read or
// written outside the image and the cache, and nothing hangs.
#include "imagewriter/RawImageWriter.h"
#include "platform/Disc.h"
#include "platform/DiscFile.h"
#include "platform/ImageVolume.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

void PrintTo(const QString& s, std::ostream* os); // DiscImageTest.cpp

namespace {

template <class Row>
requires requires(const Row& r)
{
    r.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void putLe32Be32(QByteArray& image, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(value >> (8 * i));
        image[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
}

// The directory record whose identifier is `name` (its last one: directory records follow the
// path tables).
qsizetype recordOf(const QByteArray& image, const QByteArray& name)
{
    const qsizetype at = image.lastIndexOf(char(name.size()) + name);
    return at < 0 ? -1 : at - 32;
}

quint32 extentOf(const QByteArray& image, qsizetype record)
{
    const auto* u = reinterpret_cast<const unsigned char*>(image.constData() + record + 2);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// A small disc and the images damaged from it, in one temporary folder; the cache beside them.
class HostileImage : public testing::Test
{
protected:
    void SetUp() override
    {
        source = work.filePath(QStringLiteral("src"));
        put(source + QStringLiteral("/programm.DBF"), QByteArray(3000, 'c'));
        put(source + QStringLiteral("/share/Screens/A.gif"), "GIF89a");
        put(source + QStringLiteral("/SUB/INNER/deep.txt"), "deep");
        put(source + QStringLiteral("/BIG.TXT"), QByteArray(40000, 'b'));
        put(source + QStringLiteral("/xx"), "two");
        put(source + QStringLiteral("/a_b"), "three");
    }

    QString makeIso(const QString& name, const QStringList& options)
    {
        const QString path = work.filePath(name);
        QProcess process;
        process.start(QStringLiteral("genisoimage"),
                      QStringList{QStringLiteral("-quiet")} + options +
                          QStringList{QStringLiteral("-o"), path, source});
        EXPECT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0)
            << process.readAllStandardError().toStdString();
        return path;
    }

    // Opens the image, walks the whole tree with every file extracted, and returns the volume.
    std::shared_ptr<ImageVolume> openAndWalk(const QString& image)
    {
        auto volume = ImageVolume::open(image, cacheRoot());
        if (volume->errorString().isEmpty())
            Disc(QStringLiteral("E"), volume)
                .realPath(QStringLiteral("E:\\"), DiscVolume::Contents::Everything);
        return volume;
    }

    // Every file below the work folder, outside the cache: the walk must add none.
    QStringList filesOutsideCache() const
    {
        QStringList files;
        QDirIterator it(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.startsWith(cacheRoot()))
                files.append(file);
        }
        files.sort();
        return files;
    }

    QString cacheRoot() const { return work.filePath(QStringLiteral("cache")); }

    enum class Form { Iso, Raw };
    // The image to open: the .iso itself, or a raw MODE1 image of it, through its .cue.
    QString inForm(const QString& iso, Form form)
    {
        if (form == Form::Iso)
            return iso;
        const QString base = QFileInfo(iso).completeBaseName();
        const QString cue = work.filePath(base + QStringLiteral(".cue"));
        EXPECT_TRUE(RawImageWriter::write(iso, work.filePath(base + QStringLiteral(".bin")), cue,
                                          RawImageWriter::Mode::Mode1));
        return cue;
    }

    QTemporaryDir work;
    QString source;
};

TEST_F(HostileImage, TruncatedBeforeTheVolumeDescriptorIsRefused)
{
    const QString iso = makeIso(QStringLiteral("cut.iso"), {});
    QFile::resize(iso, 16 * 2048 + 100);
    const auto volume = openAndWalk(iso);
    EXPECT_EQ(volume->errorString(), QStringLiteral("no ISO 9660 volume (the image is truncated, "
                                                    "damaged or of another kind)"));
    EXPECT_EQ(volume->stat({}).kind, DiscVolume::Kind::Missing);
    EXPECT_TRUE(volume->list({}).isEmpty());
}

TEST_F(HostileImage, TruncatedFilesPastTheEndDoNotExist)
{
    const QString iso = makeIso(QStringLiteral("cut.iso"), {});
    const QByteArray whole = contents(iso);
    const quint32 big = extentOf(whole, recordOf(whole, "BIG.TXT;1"));
    QFile::resize(iso, (big + 3) * 2048); // within the file's 20 sectors
    const QStringList before = filesOutsideCache();
    const auto volume = openAndWalk(iso);
    ASSERT_TRUE(volume->errorString().isEmpty());
    EXPECT_EQ(volume->stat({QStringLiteral("big.txt")}).kind, DiscVolume::Kind::Missing);
    EXPECT_EQ(filesOutsideCache(), before);
}

TEST_F(HostileImage, ExtentBeyondTheEndDoesNotExist)
{
    const QString iso = makeIso(QStringLiteral("extent.iso"), {});
    QByteArray image = contents(iso);
    const qsizetype record = recordOf(image, "BIG.TXT;1");
    ASSERT_GT(record, 0);
    putLe32Be32(image, record + 2, 0x7fffff00);
    put(iso, image);
    const auto volume = openAndWalk(iso);
    ASSERT_TRUE(volume->errorString().isEmpty());
    EXPECT_EQ(volume->stat({QStringLiteral("BIG.TXT")}).kind, DiscVolume::Kind::Missing);
    QByteArray bytes;
    EXPECT_FALSE(volume->readFile({QStringLiteral("BIG.TXT")}, 1 << 20, bytes));
    EXPECT_EQ(volume->stat({QStringLiteral("programm.DBF")}).kind, DiscVolume::Kind::File);
}

// A Joliet name that is no UTF-16 (a lone high surrogate) in the root folder. In an .iso the
// library refuses the whole folder, which lists empty. In a raw image the record is passed over;
// the BIN/CUE driver's path lookup would fault on it when asked for any folder below, so those
// are refused (they list empty), and the root's files stay.
TEST_F(HostileImage, UnreadableNameIsPassedOver)
{
    for (const Form form : {Form::Iso, Form::Raw}) {
        const bool raw = form == Form::Raw;
        const QString iso = makeIso(QStringLiteral("names.iso"), {QStringLiteral("-J")});
        QByteArray image = contents(iso);
        const QByteArray joliet("\0B\0I\0G\0.\0T\0X\0T", 14);
        const qsizetype name = image.indexOf(joliet);
        ASSERT_GT(name, 0);
        ASSERT_EQ(image.indexOf(joliet, name + 1), -1);
        image[name] = char(0xD8); // "\uD800I…": a surrogate with nothing to pair with
        put(iso, image);
        const auto volume = openAndWalk(inForm(iso, form));
        ASSERT_TRUE(volume->errorString().isEmpty());
        QStringList names;
        for (const DiscVolume::Entry& entry : volume->list({}))
            names.append(entry.name);
        names.sort();
        const QStringList expected =
            raw ? QStringList{"SUB", "a_b", "programm.DBF", "share", "xx"} : QStringList();
        EXPECT_EQ(names, expected) << names.join(u' ').toStdString();
        EXPECT_EQ(volume->stat({QStringLiteral("programm.DBF")}).kind,
                  raw ? DiscVolume::Kind::File : DiscVolume::Kind::Missing);
        EXPECT_TRUE(volume->list({QStringLiteral("SUB")}).isEmpty());
    }
}

// A root folder whose size in the volume descriptor the reader uses claims more than the image
// holds (the plain one, or the Joliet one that takes its place): refused when the image opens,
// before the file system library would allocate that size.
TEST_F(HostileImage, RootFolderLargerThanTheImageIsRefused)
{
    for (const bool joliet : {false, true}) {
        const QString iso = makeIso(QStringLiteral("root.iso"),
                                    joliet ? QStringList{QStringLiteral("-J")} : QStringList{});
        QByteArray image = contents(iso);
        // The descriptor whose root the reader uses: the primary, or the Joliet supplementary.
        const qsizetype descriptor = (joliet ? 17 : 16) * qsizetype{2048};
        ASSERT_EQ(image.at(descriptor), char(joliet ? 2 : 1));
        putLe32Be32(image, descriptor + 156 + 10, 0xF0000000U);
        put(iso, image);
        const auto volume = ImageVolume::open(iso, cacheRoot());
        EXPECT_EQ(volume->errorString(),
                  QStringLiteral("the root folder lies beyond the end of the image"))
            << (joliet ? "joliet" : "plain");
        EXPECT_TRUE(volume->list({}).isEmpty());
    }
}

TEST_F(HostileImage, FoldersLeadingBackUpAreRefused)
{
    const QString iso = makeIso(QStringLiteral("loop.iso"), {});
    QByteArray image = contents(iso);
    const qsizetype sub = recordOf(image, "SUB");
    const qsizetype inner = recordOf(image, "INNER");
    ASSERT_GT(sub, 0);
    ASSERT_GT(inner, 0);
    // INNER points at SUB, its own parent: SUB/INNER/INNER/... without end.
    putLe32Be32(image, inner + 2, extentOf(image, sub));
    put(iso, image);
    const QStringList before = filesOutsideCache();
    const auto volume = openAndWalk(iso);
    ASSERT_TRUE(volume->errorString().isEmpty());
    EXPECT_EQ(volume->stat({QStringLiteral("SUB")}).kind, DiscVolume::Kind::Folder);
    EXPECT_EQ(volume->stat({QStringLiteral("SUB"), QStringLiteral("INNER")}).kind,
              DiscVolume::Kind::Missing);
    EXPECT_EQ(filesOutsideCache(), before);

    // SUB pointing at the root.
    const qsizetype root = 156 + 16 * 2048; // the volume descriptor's root record
    putLe32Be32(image, sub + 2, extentOf(image, root));
    put(iso, image);
    const auto looped = openAndWalk(iso);
    ASSERT_TRUE(looped->errorString().isEmpty());
    EXPECT_EQ(looped->stat({QStringLiteral("SUB")}).kind, DiscVolume::Kind::Missing);
}

TEST_F(HostileImage, RockRidgeNamesThatLeaveTheTreeDoNotExist)
{
    const QString iso = makeIso(QStringLiteral("names.iso"), {QStringLiteral("-R")});
    QByteArray image = contents(iso);
    const qsizetype dotdot = image.indexOf(QByteArray("NM\x07\x01\x00xx", 7));
    const qsizetype slash = image.indexOf(QByteArray("NM\x08\x01\x00"
                                                     "a_b",
                                                     8));
    ASSERT_GT(dotdot, 0);
    ASSERT_GT(slash, 0);
    image.replace(dotdot + 5, 2, "..");
    image.replace(slash + 5, 3, "a/b");
    put(iso, image);
    const QStringList before = filesOutsideCache();
    const auto volume = openAndWalk(iso);
    ASSERT_TRUE(volume->errorString().isEmpty());
    QStringList names;
    for (const DiscVolume::Entry& entry : volume->list({}))
        names.append(entry.name);
    names.sort();
    EXPECT_EQ(names, (QStringList{"BIG.TXT", "SUB", "programm.DBF", "share"}))
        << names.join(u' ').toStdString();
    EXPECT_EQ(filesOutsideCache(), before);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("b"))));
}

// A Rock Ridge name entry that claims more bytes than its record holds, in an .iso and in a raw
// image: the library would read past the folder, so the folder is not read; it lists empty.
TEST_F(HostileImage, EntryLongerThanItsRecordRefusesTheFolder)
{
    for (const Form form : {Form::Iso, Form::Raw}) {
        const QString iso = makeIso(QStringLiteral("entry.iso"), {QStringLiteral("-R")});
        QByteArray image = contents(iso);
        const qsizetype name = image.indexOf(QByteArray("NM\x07\x01\x00xx", 7));
        ASSERT_GT(name, 0);
        image[name + 2] = char(0xF0);
        put(iso, image);
        const QString opened = inForm(iso, form);
        const QStringList before = filesOutsideCache();
        const auto volume = openAndWalk(opened);
        EXPECT_TRUE(volume->errorString().isEmpty()) << volume->errorString().toStdString();
        EXPECT_TRUE(volume->list({}).isEmpty()) << (form == Form::Raw ? "raw" : "iso");
        EXPECT_EQ(volume->stat({QStringLiteral("programm.DBF")}).kind, DiscVolume::Kind::Missing);
        EXPECT_EQ(filesOutsideCache(), before);
    }
}

// Names whose version and trailing dots come off more than once, and names that become one
// name that way: every name a listing shows opens the entry it was shown for.
TEST_F(HostileImage, EveryListedNameOpensWhatWasListed)
{
    put(source + QStringLiteral("/dots..."), "dots");
    put(source + QStringLiteral("/ver;1;2"), "version");
    put(source + QStringLiteral("/ver"), "plain");
    const auto volume =
        ImageVolume::open(makeIso(QStringLiteral("odd.iso"), {QStringLiteral("-R")}), cacheRoot());
    ASSERT_TRUE(volume->errorString().isEmpty());
    QStringList names;
    for (const DiscVolume::Entry& entry : volume->list({})) {
        names.append(entry.name);
        if (entry.kind != DiscVolume::Kind::File)
            continue;
        const std::unique_ptr<DiscFile> file = volume->open({entry.name});
        ASSERT_TRUE(file) << entry.name.toStdString();
        EXPECT_EQ(file->size(), entry.size) << entry.name.toStdString();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("dots"))) << names.join(u' ').toStdString();
    EXPECT_EQ(names.count(QStringLiteral("ver")), 1) << names.join(u' ').toStdString();
}

// Names that differ only in letter case, as a Rock Ridge tree may hold them: each spelling
// that a listing shows opens its own entry, and any other spelling the first one listed, as
// on a mounted disc; the catalog read through a disc path is the entry a stat of the same
// path finds.
TEST_F(HostileImage, NamesDifferingInLetterCaseEachOpenTheirOwn)
{
    put(source + QStringLiteral("/CASE.TXT"), "upper");
    put(source + QStringLiteral("/case.txt"), "lower, longer");
    const auto volume =
        ImageVolume::open(makeIso(QStringLiteral("case.iso"), {QStringLiteral("-R")}), cacheRoot());
    ASSERT_TRUE(volume->errorString().isEmpty());
    const auto read = [&volume](const QString& name) {
        QByteArray bytes;
        return volume->readFile({name}, 1 << 20, bytes) ? bytes : QByteArray("(none)");
    };
    QStringList spellings;
    for (const DiscVolume::Entry& entry : volume->list({})) {
        if (entry.name.compare(u"case.txt", Qt::CaseInsensitive) == 0)
            spellings.append(entry.name);
    }
    ASSERT_EQ(spellings.size(), 2) << spellings.join(u' ').toStdString();
    EXPECT_EQ(read(QStringLiteral("CASE.TXT")), QByteArray("upper"));
    EXPECT_EQ(read(QStringLiteral("case.txt")), QByteArray("lower, longer"));
    const QByteArray firstListed = read(spellings.first());
    EXPECT_EQ(read(QStringLiteral("Case.Txt")), firstListed);
    const Disc disc(QStringLiteral("E"), volume);
    QByteArray viaDisc;
    ASSERT_TRUE(disc.readFile(QStringLiteral("E:\\Case.Txt"), 1 << 20, viaDisc));
    EXPECT_EQ(viaDisc.size(), volume->stat({QStringLiteral("Case.Txt")}).size);
    EXPECT_EQ(viaDisc, firstListed);
}

// The copies of an image that is gone, or has changed, go when another image's files are
// copied; those of an image that is still there stay.
TEST_F(HostileImage, StaleExtractionsAreRemoved)
{
    const QString gone = makeIso(QStringLiteral("gone.iso"), {});
    const QString kept = makeIso(QStringLiteral("kept.iso"), {});
    const QString changed = makeIso(QStringLiteral("changed.iso"), {});
    QStringList copies;
    for (const QString& iso : {gone, kept, changed}) {
        const auto volume = ImageVolume::open(iso, cacheRoot());
        copies.append(
            Disc(QStringLiteral("E"), volume)
                .realPath(QStringLiteral("E:\\BIG.TXT"), DiscVolume::Contents::EntryOnly));
        ASSERT_TRUE(QFileInfo::exists(copies.last()));
    }
    QFile::remove(gone);
    QFile::resize(changed, QFileInfo(changed).size() + 2048);
    const QString next = makeIso(QStringLiteral("next.iso"), {});
    Disc(QStringLiteral("E"), ImageVolume::open(next, cacheRoot()))
        .realPath(QStringLiteral("E:\\BIG.TXT"), DiscVolume::Contents::EntryOnly);
    EXPECT_FALSE(QFileInfo::exists(copies.at(0)));
    EXPECT_TRUE(QFileInfo::exists(copies.at(1)));
    EXPECT_FALSE(QFileInfo::exists(copies.at(2)));
    EXPECT_EQ(QDir(cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

struct CueCase
{
    const char* name;
    const char* sheet; // %1 stands for the .bin's name
    const char* error;
};

class HostileCue : public HostileImage, public testing::WithParamInterface<CueCase>
{};

TEST_P(HostileCue, IsRefusedWithItsReason)
{
    const QString iso = makeIso(QStringLiteral("data.iso"), {});
    const QString bin = work.filePath(QStringLiteral("disc/data.bin"));
    QDir().mkpath(QFileInfo(bin).path());
    ASSERT_TRUE(RawImageWriter::write(iso, bin, work.filePath(QStringLiteral("unused.cue")),
                                      RawImageWriter::Mode::Mode1));
    // A raw image outside the sheet's folder, which a sheet must never reach.
    QFile::copy(bin, work.filePath(QStringLiteral("outside.bin")));
    QFile::link(work.filePath(QStringLiteral("outside.bin")),
                work.filePath(QStringLiteral("disc/link.bin")));
    const QString cue = work.filePath(QStringLiteral("disc/data.cue"));
    put(cue,
        QString::fromUtf8(GetParam().sheet).replace(QStringLiteral("%1"), work.path()).toUtf8());
    const auto volume = openAndWalk(cue);
    EXPECT_EQ(volume->errorString(), QString::fromUtf8(GetParam().error));
    EXPECT_TRUE(volume->list({}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, HostileCue,
    testing::Values(
        CueCase{"missing_bin", "FILE \"gone.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
                "gone.bin: no such file beside the cue sheet"},
        CueCase{"parent_folder",
                "FILE \"../outside.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
                "the cue sheet names a file outside its folder"},
        CueCase{"absolute_path",
                "FILE \"%1/outside.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
                "the cue sheet names a file outside its folder"},
        CueCase{"link_to_elsewhere",
                "FILE \"link.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
                "link.bin: not a plain file"},
        CueCase{"audio_only", "FILE \"data.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
                "the first track is AUDIO, not MODE1/2352 or MODE2/2352"},
        CueCase{"wrong_mode", "FILE \"data.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n",
                "the data track does not hold MODE2/2352 sectors"},
        CueCase{"no_track", "FILE \"data.bin\" BINARY\n", "the cue sheet has no track"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

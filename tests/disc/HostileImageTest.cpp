// Images damaged or made to lead elsewhere: each is refused as a whole, or the entries that
// point past its end, into a loop or out of the tree do not exist. Nothing is ever read or
// written outside the image and the cache, and nothing hangs.
#include "tests/disc/HostileImageFixture.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/RowName.h"

#include <functional>
#include <sys/stat.h>

namespace hostile {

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

// A folder record whose size claims more than any real folder holds, its extent lying within a
// sparse image: the folder lists empty before the library would hold it in memory, even where
// its first sectors hold sound records.
TEST_F(HostileImage, FolderClaimingMoreThanTheBoundListsEmpty)
{
    for (const quint32 claimed :
         {quint32(ImageVolume::folderSizeLimit) + 2048U, quint32(0x7FFFF800)}) {
        const QString iso = makeIso(QStringLiteral("folder.iso"), {});
        QByteArray image = contents(iso);
        const qsizetype record = recordOf(image, "SUB");
        ASSERT_GT(record, 0);
        putLe32Be32(image, record + 10, claimed);
        put(iso, image);
        ASSERT_TRUE(QFile::resize(iso, qint64(extentOf(image, record)) * 2048 + claimed));
        const auto volume = ImageVolume::open(iso, cacheRoot());
        ASSERT_TRUE(volume->errorString().isEmpty()) << volume->errorString().toStdString();
        EXPECT_EQ(volume->stat({QStringLiteral("SUB")}).kind, DiscVolume::Kind::Folder);
        EXPECT_TRUE(volume->list({QStringLiteral("SUB")}).isEmpty()) << claimed;
        EXPECT_EQ(volume->stat({QStringLiteral("programm.DBF")}).kind, DiscVolume::Kind::File);
    }
}

TEST_F(HostileImage, RootFolderClaimingMoreThanTheBoundIsRefused)
{
    const QString iso = makeIso(QStringLiteral("root.iso"), {});
    QByteArray image = contents(iso);
    const qsizetype descriptor = 16 * qsizetype{2048};
    const quint32 claimed = quint32(ImageVolume::folderSizeLimit) + 2048U;
    putLe32Be32(image, descriptor + 156 + 10, claimed);
    put(iso, image);
    ASSERT_TRUE(QFile::resize(iso, qint64(extentOf(image, descriptor + 156)) * 2048 + claimed));
    const auto volume = ImageVolume::open(iso, cacheRoot());
    EXPECT_EQ(volume->errorString(), QStringLiteral("the root folder claims more than %1 bytes")
                                         .arg(ImageVolume::folderSizeLimit));
    EXPECT_TRUE(volume->list({}).isEmpty());
}

// Sheets named otherwise than the file they name, as sheets often are: the file the sheet names
// is read, whatever lies under the sheet's own name beside it.
struct RenamedCase
{
    const char* name;
    const char* sheetName;
    const char* sheet; // names "disc 1.bin"
    enum class Beside { Nothing, Fifo, LinkOut } besideSheet;
};

class RenamedCue : public HostileImage, public testing::WithParamInterface<RenamedCase>
{};

TEST_P(RenamedCue, ReadsTheFileTheSheetNames)
{
    const QString iso = makeIso(QStringLiteral("data.iso"), {});
    const QString folder = work.filePath(QStringLiteral("disc"));
    QDir().mkpath(folder);
    ASSERT_TRUE(RawImageWriter::write(iso, folder + QStringLiteral("/disc 1.bin"),
                                      work.filePath(QStringLiteral("unused.cue")),
                                      RawImageWriter::Mode::Mode1));
    const QString cue = folder + u'/' + QString::fromUtf8(GetParam().sheetName);
    put(cue, GetParam().sheet);
    const QString namedLikeTheSheet =
        folder + u'/' + QFileInfo(cue).completeBaseName() + QStringLiteral(".bin");
    put(work.filePath(QStringLiteral("outside.bin")), QByteArray(40 * 2352, 'x'));
    switch (GetParam().besideSheet) {
    case RenamedCase::Beside::Nothing:
        break;
    case RenamedCase::Beside::Fifo:
        ASSERT_EQ(mkfifo(QFile::encodeName(namedLikeTheSheet).constData(), 0600), 0);
        break;
    case RenamedCase::Beside::LinkOut:
        ASSERT_TRUE(QFile::link(work.filePath(QStringLiteral("outside.bin")), namedLikeTheSheet));
        break;
    }
    const auto volume = ImageVolume::open(cue, cacheRoot());
    ASSERT_TRUE(volume->errorString().isEmpty()) << volume->errorString().toStdString();
    QByteArray big;
    EXPECT_TRUE(volume->readFile({QStringLiteral("BIG.TXT")}, 1 << 20, big));
    EXPECT_EQ(big, QByteArray(40000, 'b'));
    EXPECT_EQ(volume->list({QStringLiteral("SUB"), QStringLiteral("INNER")}).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, RenamedCue,
    testing::Values(
        RenamedCase{"other_name", "Disc One.cue",
                    "FILE \"disc 1.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
                    RenamedCase::Beside::Nothing},
        RenamedCase{"cr_lf_and_a_quoted_name_with_blanks", "sheet.cue",
                    "FILE \"disc 1.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n"
                    "    INDEX 01 00:00:00\r\n",
                    RenamedCase::Beside::Nothing},
        RenamedCase{"fifo_named_like_the_sheet", "Disc One.cue",
                    "FILE \"disc 1.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
                    RenamedCase::Beside::Fifo},
        RenamedCase{"link_out_named_like_the_sheet", "Disc One.cue",
                    "FILE \"disc 1.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
                    RenamedCase::Beside::LinkOut}),
    RowName());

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
    RowName());

} // namespace hostile

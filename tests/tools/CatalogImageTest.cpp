// The catalog tool given an image of the demo disc instead of its folder: the same output, and a
// one-line reason with exit status 2 for an image that cannot be read.
#include "generators/imagewriter/RawImageWriter.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

using Finished = ProgramRun;

// Runs the catalog tool as a separate process on several images of one disc and on files it has to
// refuse, and compares exit status, standard output and standard error. The folder and images are
// built once, on the first call of images(), and then shared, so a test checks made before it uses
// them and must leave the files as they are. Good images are judged against a run on the folder
// they were made from, bad ones against a fixed error line.
Finished tool(const QStringList& args)
{
    return runProgram(QStringLiteral(VELTRANA_CATALOG_TOOL), args);
}

// The demo disc's folder and its images, made once.
struct Images
{
    QTemporaryDir dir;
    // The initializer uses dir, so dir must stay declared above it.
    QString folder = dir.filePath(QStringLiteral("disc"));
    bool made = false;

    Images()
    {
        QDir().mkpath(folder);
        // Each step feeds the next: the demo disc fills the folder, the folder becomes disc.iso,
        // and disc.iso becomes the raw pair. The && chain stops at the first failure and leaves
        // made false.
        made = runProgram(QStringLiteral(VELTRANA_DEMO_DISC), {folder}).exitCode == 0 &&
               runProgram(QStringLiteral("genisoimage"),
                          {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
                           QStringLiteral("-o"), path("disc.iso"), folder})
                       .exitCode == 0 &&
               RawImageWriter::write(path("disc.iso"), path("raw.bin"), path("raw.cue"),
                                     RawImageWriter::Mode::Mode2Form1);
        QFile::copy(path("disc.iso"), path("cut.iso"));
        // ISO 9660 volume descriptors start at sector 16, byte 32768. Cut to 8 * 2048 = 16384
        // bytes, the image ends before them.
        QFile::resize(path("cut.iso"), 8 * 2048);
        // No lost.bin is created, so this sheet points at nothing.
        QFile cue(path("lost.cue"));
        made = made && cue.open(QIODevice::WriteOnly) &&
               cue.write("FILE \"lost.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                         "    INDEX 01 00:00:00\n") > 0;
        // A sheet named otherwise than the file it names, as sheets often are.
        QFile renamed(path("Other Name.cue"));
        made = made && renamed.open(QIODevice::WriteOnly) &&
               renamed.write("FILE \"raw.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                             "    INDEX 01 00:00:00\r\n") > 0;
        // Neither can be read to an end: opening a fifo for reading blocks until a writer comes,
        // and /dev/zero never runs out.
        made = made && mkfifo(QFile::encodeName(path("pipe.iso")).constData(), 0600) == 0 &&
               QFile::link(QStringLiteral("/dev/zero"), path("zero")) &&
               QFile::copy(path("lost.cue"), path("notes.txt"));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// The static is built on the first call and lives until the program exits, when its temporary
// folder is removed.
const Images& images()
{
    static const Images i;
    return i;
}

struct ImageRow
{
    const char* name;
    QStringList args; // IMAGE and DIR stand for the image and the disc folder
};

class CatalogToolImage : public testing::TestWithParam<ImageRow>
{};

// Takes the list by value, so the table's row keeps its placeholders for the next image.
QStringList with(QStringList args, const QString& place)
{
    for (QString& a : args) {
        if (a == u"IMAGE" || a == u"DIR")
            a = place;
    }
    return args;
}

TEST_P(CatalogToolImage, PrintsWhatTheFolderPrints)
{
    ASSERT_TRUE(images().made);
    const Finished fromFolder = tool(with(GetParam().args, images().folder));
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.err;
    // raw.bin is also given directly, without a sheet, and Other Name.cue leads to it through its
    // FILE line.
    for (const char* image : {"disc.iso", "raw.cue", "raw.bin", "Other Name.cue"}) {
        const Finished fromImage = tool(with(GetParam().args, images().path(image)));
        EXPECT_EQ(fromImage.exitCode, 0) << image << fromImage.err;
        EXPECT_EQ(fromImage.err, "") << image;
        // The summary names the file; the rest is the same.
        const auto body = [](const std::string& out) { return out.substr(out.find('\n')); };
        EXPECT_EQ(body(fromImage.out), body(fromFolder.out)) << image;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CatalogToolImage,
    testing::Values(ImageRow{"summary", {"IMAGE"}},
                    ImageRow{"dump_of_every_record", {"--dump", "--filter", "", "IMAGE"}},
                    ImageRow{"find", {"--find", "mühle", "--filter", "", "IMAGE"}}),
    RowName());

// The parameterized tests run under Forms/CatalogToolImage, so this plain TEST can share the suite
// name.
TEST(CatalogToolImage, SummaryNamesTheCatalogInTheImage)
{
    ASSERT_TRUE(images().made);
    const Finished summary = tool({images().path("disc.iso")});
    // rfind from position 0 can match at the start alone, which makes this a prefix test; the
    // lines after the record count stay open.
    EXPECT_EQ(summary.out.rfind("file: " + images().path("disc.iso").toStdString() +
                                    "/programm.DBF\nrecords: 40\n",
                                0),
              0u)
        << summary.out;
}

struct BrokenRow
{
    const char* name;
    const char* image;
    const char* reason;
};

class CatalogToolBrokenImage : public testing::TestWithParam<BrokenRow>
{};

TEST_P(CatalogToolBrokenImage, SaysWhyInOneLine)
{
    ASSERT_TRUE(images().made);
    const QString image = images().path(GetParam().image);
    const Finished result = tool({QStringLiteral("--dump"), image});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "veltrana-catalog: " + image.toStdString() + ": " + GetParam().reason + "\n");
}

// The link to /dev/zero has no image suffix, yet it must be refused as not a plain file: the kind
// of file is judged before the name.
INSTANTIATE_TEST_SUITE_P(
    Images, CatalogToolBrokenImage,
    testing::Values(BrokenRow{"truncated", "cut.iso",
                              "no ISO 9660 volume (the image is truncated, damaged or of another "
                              "kind)"},
                    BrokenRow{"cue_without_its_bin", "lost.cue",
                              "lost.bin: no such file beside the cue sheet"},
                    BrokenRow{"fifo", "pipe.iso", "not a plain file"},
                    BrokenRow{"device", "zero", "not a plain file"},
                    BrokenRow{"plain_file_of_another_kind", "notes.txt",
                              "not a folder, nor an image (.iso, .bin, .cue)"}),
    RowName());

} // namespace

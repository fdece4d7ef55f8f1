/*
 * Checks that a reader with a size limit returns the bytes of regular files and refuses everything
 * else with a status. Each row's function puts something at one path in a fresh folder, then the
 * reader is run on that path and its status and data are compared. Links are judged by what they
 * lead to, so a link to a file is read and one to a device is not. A separate test reads a larger
 * file whole.
 */
#include "platform/RegularFileReader.h"

#include "tests/support/RowName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

// The assertions return from this helper only; a caller carries on after a failure, though the
// test is still marked as failed.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

using Status = RegularFileReader::Status;

// The reader allows 16 bytes; each row makes "entry" in a fresh folder.
struct ReadCase
{
    const char* name;
    std::function<void(const QString& entry)> make;
    Status status;
    QByteArray data;
};

class RegularFileRead : public testing::TestWithParam<ReadCase>
{};

TEST_P(RegularFileRead, ReadsOnlyBoundedRegularFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString entry = dir.filePath(QStringLiteral("entry"));
    // Has to come before the read, since the row decides what, if anything, is at the path.
    GetParam().make(entry);

    const RegularFileReader::Contents contents = RegularFileReader(16).read(entry);

    EXPECT_EQ(contents.status, GetParam().status);
    EXPECT_EQ(contents.data, GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RegularFileRead,
    testing::Values(
        ReadCase{"Small", [](const QString& e) { writeFile(e, "GIF89a"); }, Status::Read, "GIF89a"},
        ReadCase{"Empty", [](const QString& e) { writeFile(e, ""); }, Status::Read, ""},
        ReadCase{"AtTheMaximum", [](const QString& e) { writeFile(e, QByteArray(16, 'x')); },
                 Status::Read, QByteArray(16, 'x')},
        ReadCase{"OneByteOver", [](const QString& e) { writeFile(e, QByteArray(17, 'x')); },
                 Status::TooLarge, ""},
        // Sparse: no disc space used, yet its size is what counts.
        ReadCase{"SparseAndLarge",
                 [](const QString& e) {
                     QFile file(e);
                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                     // 3 * 2^29 is 1,610,612,736 bytes, far above the limit of 16, so the refusal
                     // must not depend on reading the content first.
                     ASSERT_TRUE(file.resize(qint64(3) << 29)); // 1.5 GiB
                 },
                 Status::TooLarge, ""},
        ReadCase{"Missing", [](const QString&) {}, Status::CannotOpen, ""},
        ReadCase{"Folder", [](const QString& e) { ASSERT_TRUE(QDir().mkdir(e)); },
                 Status::NotRegularFile, ""},
        // Nobody writes to it: a blocking open would wait for ever.
        ReadCase{"Fifo",
                 [](const QString& e) {
                     // The system call takes bytes, so the name is converted to the encoding used
                     // for file names.
                     ASSERT_EQ(::mkfifo(QFile::encodeName(e).constData(), 0600), 0);
                 },
                 Status::NotRegularFile, ""},
        // Never ends.
        ReadCase{"LinkToZeroDevice",
                 [](const QString& e) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), e)); },
                 Status::NotRegularFile, ""},
        ReadCase{"LinkToFile",
                 [](const QString& e) {
                     // The target lies beside the link as "entry.real", leaving the name "entry"
                     // free for the link.
                     writeFile(e + QStringLiteral(".real"), "GIF");
                     ASSERT_TRUE(QFile::link(e + QStringLiteral(".real"), e));
                 },
                 Status::Read, "GIF"},
        ReadCase{"DanglingLink",
                 [](const QString& e) { ASSERT_TRUE(QFile::link(e + QStringLiteral(".gone"), e)); },
                 Status::CannotOpen, ""}),
    RowName());

// A file as large as a screenshot gets, read in more than one piece.
TEST(RegularFileRead, ReadsLargeFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    QByteArray data(300000, '\0');
    // The pattern repeats every 251 bytes, a prime, so it does not line up with buffers of a power
    // of two; a piece lost, doubled or swapped would show up in the comparison. Byte 36, for
    // example, is 252 % 251 = 1.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 % 251);
    writeFile(path, data);

    // The limit is 1,048,576 bytes, well above the 300,000 of the file.
    const RegularFileReader::Contents contents = RegularFileReader(1 << 20).read(path);

    EXPECT_EQ(contents.status, Status::Read);
    EXPECT_EQ(contents.data, data);
}

} // namespace

// The records of a folder checked before the file system library reads them: each must hold
// the name and the Rock Ridge entries it claims, within the folder.
#include "disc/IsoDirectory.h"

#include "tests/support/RowName.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace {

// A directory record named `name` with `systemUse` after the name (and its padding byte).
QByteArray record(const QByteArray& name, const QByteArray& systemUse = {})
{
    // The head is 33 zero bytes. Only the name's length at offset 32 and the record's length at
    // offset 0 are filled in; extent, size and date stay zero.
    QByteArray r(33, '\0');
    r[32] = static_cast<char>(name.size());
    r += name;
    // Head and name come to an odd length when the name's length is even, so one byte evens it
    // out: "LONGNAME.TXT;1" gives 33 + 14 + 1 = 48, while "A" gives 34 without padding.
    if (name.size() % 2 == 0)
        r += '\0';
    r += systemUse;
    // Set last because it counts the padding and the system use too. It is a single byte, so a
    // record must stay within 255 bytes.
    r[0] = static_cast<char>(r.size());
    return r;
}

// A Rock Ridge entry: signature, length, version 1, then the body.
QByteArray entry(const char* signature, const QByteArray& body)
{
    // The length counts its own four-byte head: a PX body of 32 bytes gives 36.
    return QByteArray(signature, 2) + char(4 + body.size()) + '\x01' + body;
}

struct FolderCase
{
    const char* name;
    QByteArray extent;
    bool sound;
};

class Folder : public testing::TestWithParam<FolderCase>
{};

TEST_P(Folder, IsSoundExactlyWhenEveryRecordHoldsWhatItClaims)
{
    const FolderCase& c = GetParam();
    EXPECT_EQ(IsoDirectory::isSound(c.extent.constData(), c.extent.size()), c.sound);
}

// Changes only the claimed length; the bytes themselves stay, so claim and content disagree.
QByteArray withLength(QByteArray r, int length)
{
    r[0] = static_cast<char>(length);
    return r;
}

// Fills up one 2048-byte sector with zeros, so the records passed in must not be longer than that.
QByteArray padded(const QByteArray& records)
{
    return records + QByteArray(2048 - records.size(), '\0');
}

// Bodies that hold a zero byte are given with their length, as a plain literal would end there. In
// the unsound rows a claim exceeds what is held: a record of 36 bytes has room for 3 of its name's
// 14, TF flags 0x07 ask for three stamps of 7 bytes where 7 bytes follow, and the cut at 2048
// leaves 8 of a record's 48 bytes.
INSTANTIATE_TEST_SUITE_P(
    Records, Folder,
    testing::Values(
        FolderCase{"plain_records", padded(record(QByteArray("\0", 1)) + record("A.TXT;1")), true},
        FolderCase{"zero_bytes_between", padded(record("A") + QByteArray(5, '\0') + record("B")),
                   true},
        FolderCase{"rock_ridge_entries",
                   padded(record("A", entry("PX", QByteArray(32, '\0')) +
                                          entry("NM", QByteArray("\0abc", 4)))),
                   true},
        FolderCase{"entry_below_three_ends_the_area",
                   padded(record("A", QByteArray("XX\x02\x01", 4) + QByteArray(8, 'x'))), true},
        FolderCase{"record_shorter_than_its_head", padded(withLength(record("A"), 20)), false},
        FolderCase{"record_past_the_end",
                   (QByteArray(2040, '\0') + record("LONGNAME.TXT;1")).left(2048), false},
        FolderCase{"name_past_the_record", padded(withLength(record("LONGNAME.TXT;1"), 36)), false},
        FolderCase{"entry_past_the_record",
                   padded(record("A", entry("NM", QByteArray("\0abc", 4)).replace(2, 1, "\x40"))),
                   false},
        FolderCase{"no_room_for_an_entry_length", padded(record("A", "NM")), false},
        FolderCase{"attributes_too_short", padded(record("A", entry("PX", QByteArray(4, '\0')))),
                   false},
        FolderCase{"more_time_stamps_than_held",
                   padded(record("A", entry("TF", QByteArray("\x07", 1) + QByteArray(7, '\0')))),
                   false},
        FolderCase{"link_component_past_its_entry",
                   padded(record("A", entry("SL", QByteArray("\0\0\x20", 3) + "abc"))), false},
        FolderCase{"extension_texts_past_their_entry",
                   padded(record("A", entry("ER", QByteArray("\x30\x00\x00\x01", 4) + "RRIP"))),
                   false}),
    RowName());

} // namespace

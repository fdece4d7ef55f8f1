/*
 * Opens a dBASE table from a file descriptor or a byte source, checks its layout and then hands
 * out fixed-length records. Both open() overloads meet in openHeader(), where the descriptors, the
 * field offsets and the record count are settled in that order, each step relying on the one
 * before. Records are then read past the cache by copyRecords() or through cached blocks by
 * record(). A short or failed read makes copyRecords() throw each time, whereas record() throws
 * once and then serves blanks. The const record() changes the cache without a lock, so calls on
 * one object must not overlap.
 */
#include "catalog/DbfFile.h"

#include "catalog/CatalogError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Goes through unsigned char so that bytes from 0x80 up are not sign-extended, and needs no
// alignment: E8 03 00 00 gives 1000.
quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint16>(u[0] | u[1] << 8);
}

// The NUL search stops at the field's size, since a name that fills all 11 or 32 bytes has no
// terminator.
QByteArray descriptorName(const char* p, int size)
{
    const auto* end = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(size)));
    QByteArray name(p, end ? end - p : size);
    while (name.endsWith(' '))
        name.chop(1);
    return name;
}

bool isFieldType(char c)
{
    // strchr also matches the string's own terminator, so NUL has to be ruled out first.
    return c != '\0' && std::strchr("CNFLDMIB+@OGTYVQW0P", c) != nullptr;
}

} // namespace

DbfFile::~DbfFile()
{
    close();
}

// Harmless on an object that is not open. The path stays for later messages, but record() pointers
// and field() pointers are dead afterwards.
void DbfFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_source = {};
    m_size = 0;
    m_blocks = {};
    // Points into m_blocks, so it must be dropped together with them.
    m_lastBlock = nullptr;
    m_uses = 0;
    m_failed = false;
    m_unreadableFrom = std::numeric_limits<qint64>::max();
    m_readFailure.clear();
    m_blankRecord = {};
    m_fields.clear();
    m_warnings.clear();
    m_recordSlots = 0;
}

void DbfFile::fail(const QString& reason) const
{
    throw CatalogError((m_path + QStringLiteral(": ") + reason).toStdString());
}

// With duplicate names the first one wins. The pointer leads into m_fields and lasts until the
// next open() or close(); null means no such field.
const DbfFile::Field* DbfFile::field(const QByteArray& name) const
{
    for (const Field& f : m_fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

void DbfFile::open(const QString& path)
{
    // The previous table is given up first, so a failed open leaves the object closed rather than
    // on the old file.
    close();
    m_path = path;
    try {
        const QByteArray native = path.toLocal8Bit();
        // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
        m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0) {
            if (errno == ENOENT)
                fail(QStringLiteral("file not found"));
            fail(QStringLiteral("cannot read the file: ") +
                 QString::fromLocal8Bit(strerror(errno)));
        }
        struct stat info = {};
        // Asks the descriptor, not the path, so the type and size belong to the very file that was
        // opened.
        if (fstat(m_fd, &info) != 0)
            fail(QStringLiteral("cannot read the file: ") +
                 QString::fromLocal8Bit(strerror(errno)));
        if (!S_ISREG(info.st_mode))
            fail(QStringLiteral("not a regular file"));
        m_size = static_cast<qint64>(info.st_size);
        openHeader();
    } catch (...) {
        close();
        throw;
    }
}

// m_fd stays -1 here, which is how the later code tells a byte source from a file of its own.
void DbfFile::open(const ByteSource& source)
{
    close();
    m_path = source.name;
    try {
        if (!source.read)
            fail(QStringLiteral("file not found"));
        m_source = source;
        m_size = source.size;
        openHeader();
    } catch (...) {
        close();
        throw;
    }
}

// May deliver fewer bytes than asked; the callers loop. They treat a source like pread: zero means
// the end, a negative result means that errno holds the reason.
qint64 DbfFile::readAt(char* into, qint64 size, qint64 offset) const
{
    if (m_source.read)
        return m_source.read(into, size, offset);
    return pread(m_fd, into, static_cast<size_t>(size), offset);
}

void DbfFile::openHeader()
{
    if (m_size < 32)
        fail(QStringLiteral("the file (%1 bytes) is shorter than its header (32 bytes)")
                 .arg(m_size));
    // Must come before the divisions below: it refuses a record length of 0, since even a record
    // without field bytes needs its flag byte.
    readHeader();
    // Blocks of about 64 KiB: one read serves the rows of a repaint and a scan moves
    // through the file in large steps, yet the cache stays small.
    m_recordsPerBlock =
        static_cast<quint32>(std::max<qint64>(1, (qint64{64} << 10) / m_recordLength));
    // With records of 200 bytes a block holds 327 of them (65400 bytes), and 32 such blocks fit
    // into the 2 MiB of cacheBytes.
    const qint64 blockCount =
        std::max<qint64>(2, cacheBytes / (m_recordsPerBlock * m_recordLength));
    m_blockLimit = static_cast<size_t>(blockCount);
    // Reserving the full limit keeps the blocks from moving when one is added; m_lastBlock and the
    // references from block() depend on that.
    m_blocks.reserve(m_blockLimit);
    // The flag byte of a blank record reads as not deleted; every value is blank.
    m_blankRecord.assign(static_cast<size_t>(m_recordLength), ' ');
}

void DbfFile::readExactly(char* into, qint64 size, qint64 offset) const
{
    while (size > 0) {
        const qint64 got = readAt(into, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(QStringLiteral("cannot read the file: ") +
                 QString::fromLocal8Bit(strerror(errno)));
        if (got == 0) {
            // For a byte source shrunkReason() already names the byte where the read stopped; for
            // a descriptor it gives only sizes, so the position is put in front.
            if (m_fd < 0)
                fail(shrunkReason(offset));
            fail(QStringLiteral("the read stopped at byte %1: ").arg(offset) +
                 shrunkReason(offset));
        }
        into += got;
        size -= got;
        offset += got;
    }
}

// The range is not checked: first + count must not exceed recordSlots(). The casts make the
// products 64-bit, as a large table passes 4 GiB. A throw can leave the buffer partly filled.
void DbfFile::copyRecords(quint32 first, quint32 count, char* into) const
{
    readExactly(into, static_cast<qint64>(count) * m_recordLength,
                m_headerLength + static_cast<qint64>(first) * m_recordLength);
}

void DbfFile::readHeader()
{
    // Zeroed because a file of 32 to 67 bytes fills only part of it.
    char main[68] = {};
    readExactly(main, std::min<qint64>(m_size, sizeof main), 0);
    m_version = static_cast<quint8>(main[0]);
    if (m_version == 0x02)
        fail(QStringLiteral("version byte 0x02: dBASE II tables are not supported"));
    // Only the low three bits decide, so 0x04 and 0x8C both select the 68-byte header with 48-byte
    // descriptors, while 0x03 selects 32 and 32.
    const bool level7 = (m_version & 0x07) == 0x04;
    const qint64 mainSize = level7 ? 68 : 32;
    const qint64 descriptorSize = level7 ? 48 : 32;
    if (m_size < mainSize)
        fail(QStringLiteral("the file (%1 bytes) is shorter than its header (%2 bytes)")
                 .arg(m_size)
                 .arg(mainSize));
    m_headerRecordCount = le32(main + 4);
    m_headerLength = le16(main + 8);
    m_recordLength = le16(main + 10);
    m_languageDriver = static_cast<quint8>(main[29]);
    if (m_size < m_headerLength)
        fail(QStringLiteral("the file (%1 bytes) is shorter than its header length %2")
                 .arg(m_size)
                 .arg(m_headerLength));
    // The descriptors, and one descriptor's worth beyond the header length to tell a lying
    // length from records that follow straight away: at most 64 KiB, whatever the file's size.
    QByteArray head(std::min(m_size, std::max(m_headerLength, mainSize) + descriptorSize),
                    Qt::Uninitialized);
    readExactly(head.data(), head.size(), 0);
    readDescriptors(head, mainSize, descriptorSize);
    fixFieldLengths();
    countRecords();
}

void DbfFile::readDescriptors(const QByteArray& head, qint64 mainSize, qint64 descriptorSize)
{
    const int nameSize = descriptorSize == 48 ? 32 : 11;
    const char* data = head.constData();
    const qint64 size = head.size();
    qint64 pos = mainSize;
    bool terminated = false;
    for (;;) {
        // Tested before the header length, so that a terminator lying just outside is still found
        // and refused below: three 32-byte descriptors put it at 128, which needs a header length
        // of 129.
        if (pos < size && data[pos] == '\r') {
            terminated = true;
            break;
        }
        if (pos + descriptorSize > m_headerLength) {
            // No terminator within the header. Records may follow straight away, but a
            // descriptor reaching past the header length means the length lies.
            const bool descriptorFollows = pos + descriptorSize <= size && data[pos] != ' ' &&
                                           data[pos] != '*' && isFieldType(data[pos + nameSize]);
            if (pos < m_headerLength || descriptorFollows)
                fail(QStringLiteral("header length %1 is shorter than its field descriptors need")
                         .arg(m_headerLength));
            break;
        }
        if (data[pos] == '\0')
            break; // zero padding after the descriptors instead of a terminator
        const char* d = data + pos;
        Field f;
        f.name = descriptorName(d, nameSize);
        f.type = d[nameSize];
        // The length byte follows the type directly in the 48-byte form (32, then 33); in the
        // 32-byte form four bytes lie between them (11, then 16). The decimal count comes next in
        // both.
        const int lengthAt = descriptorSize == 48 ? 33 : 16;
        f.length = static_cast<unsigned char>(d[lengthAt]);
        f.decimals = static_cast<unsigned char>(d[lengthAt + 1]);
        m_fields.append(f);
        pos += descriptorSize;
    }
    if (terminated && pos + 1 > m_headerLength)
        fail(QStringLiteral("header length %1 is shorter than its field descriptors need (%2)")
                 .arg(m_headerLength)
                 .arg(pos + 1));
    if (m_fields.isEmpty())
        fail(QStringLiteral("no fields"));
}

// Decides for all text fields at once. A C field with length 44 and decimal count 1 is 300 wide if
// the record length is 301, but 44 wide if it is 45.
void DbfFile::fixFieldLengths()
{
    qint64 plain = 0;
    qint64 wide = 0;
    for (const Field& f : std::as_const(m_fields)) {
        plain += f.length;
        wide += f.type == 'C' ? f.length + 256 * f.decimals : f.length;
    }
    // Clipper and FoxPro keep the high byte of a long text width in the decimal count; other
    // writers leave a formatting hint there. Only the reading that fits the record counts.
    const bool useWide = wide != plain && 1 + wide == m_recordLength;
    // A record longer than its fields is accepted; the surplus bytes at its end belong to no
    // field.
    const qint64 needed = 1 + (useWide ? wide : plain);
    if (m_recordLength < needed)
        fail(QStringLiteral("record length %1 is shorter than its fields need (%2)")
                 .arg(m_recordLength)
                 .arg(needed));
    // Starts behind the flag byte. As the sum was checked above, every field ends within the
    // record.
    int offset = 1;
    for (Field& f : m_fields) {
        if (useWide && f.type == 'C') {
            f.length += 256 * f.decimals;
            f.decimals = 0;
        }
        f.offset = offset;
        offset += f.length;
    }
}

// The header's count is an upper bound, cut to what the file holds. With 10 counted, a record
// length of 100 and 950 bytes of body, 9 slots remain and both warnings are given. Bytes beyond
// the counted records are ignored without a warning.
void DbfFile::countRecords()
{
    const qint64 body = m_size - m_headerLength;
    const qint64 whole = body / m_recordLength;
    const qint64 rest = body % m_recordLength;
    qint64 slots = m_headerRecordCount;
    if (m_headerRecordCount > whole) {
        slots = whole;
        m_warnings.append(QStringLiteral("the header counts %1 records, the file holds %2")
                              .arg(m_headerRecordCount)
                              .arg(whole));
        char lastByte = 0;
        if (rest == 1)
            readExactly(&lastByte, 1, m_size - 1);
        // A single 0x1A left over is the end-of-file mark, not the start of a cut record.
        const bool onlyEndMarker = rest == 1 && lastByte == '\x1A';
        if (rest > 0 && !onlyEndMarker)
            m_warnings.append(
                QStringLiteral("the last record is truncated (%1 of %2 bytes) and left out")
                    .arg(rest)
                    .arg(m_recordLength));
    }
    // Keeps the count plus one within a signed 32-bit int.
    if (slots > 0x7FFFFFFE)
        fail(QStringLiteral("%1 records are more than the table can hold").arg(slots));
    m_recordSlots = static_cast<quint32>(slots);
}

// The slot must be below recordSlots(); it is not checked here. With 327 records a block, slot
// 1000 is record 19 of block 3. Neighbouring slots mostly hit m_lastBlock and skip the search.
const char* DbfFile::record(quint32 slot) const
{
    const quint32 index = slot / m_recordsPerBlock;
    Block* b = m_lastBlock;
    if (!b || b->index != index)
        b = &block(index);
    b->lastUse = ++m_uses;
    const quint32 within = slot - index * m_recordsPerBlock;
    // Records ahead of the damage in a partly read block are still served normally.
    if (within < b->readRecords)
        return b->bytes.data() + static_cast<qint64>(within) * m_recordLength;
    if (!m_failed) {
        m_failed = true;
        throw CatalogError(QStringLiteral("%1: record %2 cannot be read: %3")
                               .arg(m_path)
                               .arg(slot + 1)
                               .arg(m_readFailure)
                               .toStdString());
    }
    return m_blankRecord.data();
}

// One pass looks for the block and, in case it is absent, remembers the least recently used one.
// That one is overwritten only when the cache is full, which ends the life of record pointers into
// it.
DbfFile::Block& DbfFile::block(quint32 index) const
{
    Block* b = nullptr;
    for (Block& cached : m_blocks) {
        if (cached.index == index) {
            m_lastBlock = &cached;
            return cached;
        }
        if (!b || cached.lastUse < b->lastUse)
            b = &cached;
    }
    if (m_blocks.size() < m_blockLimit) {
        m_blocks.emplace_back();
        b = &m_blocks.back();
    }
    b->index = index;
    fillBlock(*b);
    m_lastBlock = b;
    return *b;
}

void DbfFile::fillBlock(Block& b) const
{
    const quint32 first = b.index * m_recordsPerBlock;
    // The last block may be short: 1000 records at 327 a block leave 19 for block 3.
    const quint32 count = std::min(m_recordsPerBlock, m_recordSlots - first);
    const qint64 size = static_cast<qint64>(count) * m_recordLength;
    const qint64 start = m_headerLength + static_cast<qint64>(first) * m_recordLength;
    b.bytes.resize(static_cast<size_t>(size));
    // Nothing at or after a byte that could not be read is tried again: a damaged disc can
    // take seconds for each attempt.
    const qint64 readable = std::clamp<qint64>(m_unreadableFrom - start, 0, size);
    qint64 got = 0;
    while (got < readable) {
        const qint64 n = readAt(b.bytes.data() + got, readable - got, start + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_unreadableFrom = start + got;
            m_readFailure =
                n < 0 ? QString::fromLocal8Bit(strerror(errno)) : shrunkReason(m_unreadableFrom);
            break;
        }
        got += n;
    }
    // Rounds down, so a record that was read in part counts as unread: 950 bytes at a length of
    // 100 give 9.
    b.readRecords = static_cast<quint32>(got / m_recordLength);
}

// Serves reads that returned zero bytes, for which errno says nothing; the text is built from
// sizes instead.
QString DbfFile::shrunkReason(qint64 stoppedAt) const
{
    // The size at the open is only the past: the file is looked at now. Inside a disc image
    // there is no file of its own to look at.
    if (m_fd < 0)
        return QStringLiteral("the read stopped at byte %1 of the %2 bytes the file had when it "
                              "was opened")
            .arg(stoppedAt)
            .arg(m_size);
    struct stat info = {};
    if (fstat(m_fd, &info) != 0)
        return QString::fromLocal8Bit(strerror(errno));
    return QStringLiteral("the file now has %1 bytes, it had %2 when it was opened")
        .arg(static_cast<qint64>(info.st_size))
        .arg(m_size);
}

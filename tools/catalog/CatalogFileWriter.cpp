/*
 * Writes a dBASE III table into a hidden temporary file beside the target and gives it the final
 * name only when it is complete and synced, so until then an existing catalog is untouched. Calls
 * must run begin(), append() for each record, then commit(). Header and records gather in one
 * buffer, and m_written holds the file offset where the next flush goes. Errors are thrown as
 * std::runtime_error, and the destructor removes the temporary file if commit() did not get
 * through.
 */
#include "tools/catalog/CatalogFileWriter.h"

#include "tools/catalog/StoredColumn.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char catalogName[] = "programm.DBF";
// A 32-byte main header, 32 bytes for each column and one closing byte; ten columns would make
// 353.
constexpr qint64 headerLength = 32 + 32 * catalogColumnCount + 1;
constexpr qsizetype bufferBytes = 1 << 20;

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The catalog the program would open in the directory, as its table looks for it.
QString catalogIn(const QDir& dir)
{
    // The exact spelling wins. Otherwise the first match in name order that differs only in case
    // is taken, so an existing PROGRAMM.DBF is the target instead of getting a second catalog
    // beside it.
    const QString exact = dir.filePath(QLatin1String(catalogName));
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(QLatin1String(catalogName), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

QByteArray header(quint8 languageDriver)
{
    // The zero fill matters: fields not set below stay zero, and column names are padded with it.
    QByteArray bytes(headerLength, '\0');
    const QDate today = QDate::currentDate();
    bytes[0] = 0x03; // dBASE III+ without memo
    // The year is stored as a count from 1900, so 2024 becomes 124.
    bytes[1] = static_cast<char>(today.year() - 1900);
    bytes[2] = static_cast<char>(today.month());
    bytes[3] = static_cast<char>(today.day());
    // The record count (4..7) is written when the last record is known.
    bytes[8] = static_cast<char>(headerLength & 0xFF);
    // Lengths are stored low byte first: 353 is 0x161 and becomes 61 01.
    bytes[9] = static_cast<char>(headerLength >> 8);
    bytes[10] = static_cast<char>(storedRecordLength & 0xFF);
    bytes[11] = static_cast<char>(storedRecordLength >> 8);
    bytes[29] = static_cast<char>(languageDriver);
    int at = 32;
    for (const StoredColumn& column : storedColumns) {
        // Copied without its terminator; the name must be short enough to stay clear of the type
        // byte at offset 11.
        std::memcpy(bytes.data() + at, column.name, std::strlen(column.name));
        bytes[at + 11] = column.type;
        bytes[at + 16] = static_cast<char>(column.width);
        at += 32;
    }
    bytes[at] = '\r';
    return bytes;
}

} // namespace

CatalogFileWriter::CatalogFileWriter(const QString& directory, quint8 languageDriver,
                                     Existing existing)
    : m_directory(directory)
    , m_languageDriver(languageDriver)
    , m_existing(existing)
    , m_target(catalogIn(QDir(directory)))
{}

CatalogFileWriter::~CatalogFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.toLocal8Bit().constData());
}

// Never returns, and callers rely on that: they carry on after it without a return of their own.
void CatalogFileWriter::fail(const QString& path, const QString& reason) const
{
    throw std::runtime_error((path + QStringLiteral(": ") + reason).toStdString());
}

void CatalogFileWriter::begin()
{
    if (!QFileInfo(m_directory).isDir())
        fail(m_directory, QStringLiteral("no such directory"));
    struct stat old = {};
    const bool exists = ::stat(m_target.toLocal8Bit().constData(), &old) == 0;
    // Refuses early, before any records are written; commit() checks again, since a catalog may
    // appear in between.
    if (exists && m_existing == Existing::Keep)
        fail(m_target, QStringLiteral("a catalog is already there (--force replaces it)"));

    // The temporary file lies in the same directory because a rename can't cross file systems.
    // mkostemp() replaces the six X's in this very array.
    QByteArray name =
        QDir(m_directory).filePath(QStringLiteral(".programm.DBF-XXXXXX")).toLocal8Bit();
    m_fd = mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        fail(QString::fromLocal8Bit(name), systemReason());
    // Set only once the file exists, so the destructor has nothing to delete after a failed
    // creation.
    m_temporary = QString::fromLocal8Bit(name);
    // The catalog keeps the permissions it had; a new one gets those of any new file.
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With 022 a new
        // catalog gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0)
        fail(m_temporary, systemReason());

    // The header is simply the first content of the buffer and reaches the file with the first
    // flush.
    m_buffer = header(m_languageDriver);
    m_buffer.reserve(bufferBytes + storedRecordLength);
}

void CatalogFileWriter::append(const char* record)
{
    // Takes exactly storedRecordLength bytes with no check, so the caller must supply a full
    // record.
    m_buffer.append(record, storedRecordLength);
    ++m_records;
    if (m_buffer.size() >= bufferBytes)
        flush();
}

void CatalogFileWriter::writeAt(const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        // A write may be cut short or interrupted by a signal, so the loop goes on from where it
        // stopped. Writing at an explicit offset also lets commit() go back into the header.
        const ssize_t put = ::pwrite(m_fd, data, static_cast<size_t>(size), offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            fail(m_temporary, systemReason());
        data += put;
        size -= put;
        offset += put;
    }
}

void CatalogFileWriter::flush()
{
    writeAt(m_buffer.constData(), m_buffer.size(), m_written);
    m_written += m_buffer.size();
    m_buffer.clear();
}

void CatalogFileWriter::commit()
{
    m_buffer.append('\x1A');
    flush();
    // The header went out with a zero count. Now the total is known and overwrites bytes 4 to 7,
    // low byte first: 1000 becomes E8 03 00 00.
    const char count[4] = {
        static_cast<char>(m_records & 0xFF), static_cast<char>((m_records >> 8) & 0xFF),
        static_cast<char>((m_records >> 16) & 0xFF), static_cast<char>((m_records >> 24) & 0xFF)};
    writeAt(count, sizeof count, 4);
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(m_fd) != 0)
        fail(m_temporary, systemReason());
    const int fd = m_fd;
    // Cleared before closing, so that the destructor doesn't close the same descriptor again if
    // close() reports an error.
    m_fd = -1;
    if (::close(fd) != 0)
        fail(m_temporary, systemReason());

    const QByteArray from = m_temporary.toLocal8Bit();
    const QByteArray to = m_target.toLocal8Bit();
    if (m_existing == Existing::Replace) {
        if (::rename(from.constData(), to.constData()) != 0)
            fail(m_target, systemReason());
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                           RENAME_NOREPLACE) != 0) {
        // A catalog that came in the meantime stays; a file system without the flag gets a
        // link, which refuses an existing name as well.
        if (errno == EEXIST)
            fail(m_target, QStringLiteral("a catalog is already there (--force replaces it)"));
        // These two errors mean the flag or the call isn't supported, and only they lead on to the
        // link.
        if (errno != EINVAL && errno != ENOSYS)
            fail(m_target, systemReason());
        if (::link(from.constData(), to.constData()) != 0)
            fail(m_target, errno == EEXIST
                               ? QStringLiteral("a catalog is already there (--force replaces it)")
                               : systemReason());
        ::unlink(from.constData());
    }
    // The temporary name is done with, so the destructor must not try to delete it.
    m_temporary.clear();

    // The new name itself must survive a power cut.
    const int dir =
        ::open(QFile::encodeName(m_directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

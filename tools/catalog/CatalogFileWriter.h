#pragma once

#include <QByteArray>
#include <QString>

// Writes programm.DBF (dBASE III+, the stored columns) record by record, never holding more
// than a buffer of them: into a temporary file beside the catalog, which commit() completes,
// syncs and renames over the catalog's name. Until then the directory's catalog is untouched,
// and a writer destroyed without commit() removes its temporary file, so a refused table or a
// full disc leaves nothing behind and a crash at most a hidden ".programm.DBF-*" file.
// Every failure throws std::runtime_error naming the file and the reason.
class CatalogFileWriter
{
public:
    enum class Existing {
        Keep,    // a catalog already in the directory is an error
        Replace, // it is replaced, under its own name
    };

    CatalogFileWriter(const QString& directory, quint8 languageDriver, Existing existing);
    ~CatalogFileWriter();
    CatalogFileWriter(const CatalogFileWriter&) = delete;
    CatalogFileWriter& operator=(const CatalogFileWriter&) = delete;

    // The catalog's path: the file the program opens in the directory (its name matched
    // ignoring letter case), or DIR/programm.DBF when there is none.
    QString targetPath() const { return m_target; }

    // Checks the directory and the catalog in it, creates the temporary file and writes the
    // header.
    void begin();
    // One record of storedRecordLength bytes, its deletion flag first.
    void append(const char* record);
    void commit();

private:
    void flush();
    void writeAt(const char* data, qint64 size, qint64 offset);
    [[noreturn]] void fail(const QString& path, const QString& reason) const;

    QString m_directory;
    quint8 m_languageDriver;
    Existing m_existing;
    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    quint32 m_records = 0;
    qint64 m_written = 0; // bytes of the file so far
    QByteArray m_buffer;
};

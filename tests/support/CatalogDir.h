#pragma once

#include "catalog/CatalogTable.h"
#include "generators/dbasewriter/DbfWriter.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh directory per test holding programm.DBF; the table points at it.
class CatalogDir
{
public:
    CatalogDir();
    QString path() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("programm.DBF")); }
    void write(const DbfWriter& writer) const { writer.writeTo(file()); }
    // Writes the bytes as programm.DBF; throws std::runtime_error when that fails.
    void writeBytes(const QByteArray& bytes) const;
    // Opens a table on this directory with the given filter text (before open).
    void open(CatalogTable& table, const QString& filter = QStringLiteral("TYP = '1'")) const;

private:
    QTemporaryDir m_dir;
};

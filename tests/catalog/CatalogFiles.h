#pragma once

#include "CatalogTable.h"
#include "DbfWriter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

// The ten catalog columns in the order and widths the program expects.
QList<DbfWriter::Field> catalogFields();

// A writer with the ten catalog columns already declared.
DbfWriter catalogWriter(quint8 version = 0x03);

// One record for catalogWriter(): SYSTEM, TYP as text ("" is blank), TOP as "T"/"F"/"".
QList<QString> catalogRow(const QString& name, const QString& system = QStringLiteral("1"),
                          const QString& typ = QStringLiteral("1"),
                          const QString& top = QStringLiteral("F"));

// Records every notification of a table in order: "reset", "moved:N", "found", "scroll".
class SignalLog
{
public:
    explicit SignalLog(CatalogTable& table);
    std::vector<std::string> take();

private:
    std::vector<std::string> m_events;
};

// A fresh directory per test holding programm.DBF; the table points at it.
class CatalogDir
{
public:
    CatalogDir();
    QString path() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("programm.DBF")); }
    void write(const DbfWriter& writer) const { writer.writeTo(file()); }
    // Opens a table on this directory with the given filter text (before open).
    void open(CatalogTable& table, const QString& filter = QStringLiteral("TYP = '1'")) const;

private:
    QTemporaryDir m_dir;
};

// The NAME of every record of the view, in view order.
QStringList viewNames(const CatalogTable& table);

/*
 * Builds catalogs in temporary directories for table tests and reads back what a table shows and
 * announces. A test fills a catalogWriter() with catalogRow() values, writes it through CatalogDir
 * and opens a table there. A SignalLog collects only what is emitted after it was connected.
 */
#include "CatalogFiles.h"

#include <gtest/gtest.h>

QList<DbfWriter::Field> catalogFields()
{
    // The widths add up to 483; with the flag byte in front of each record that makes 484 bytes.
    return {
        {"NAME", 'C', 30, 0},    {"AUTOR", 'C', 30, 0}, {"VERSION", 'C', 5, 0},
        {"BESCHR", 'C', 254, 0}, {"PFAD", 'C', 128, 0}, {"VERZ", 'C', 30, 0},
        {"SYSTEM", 'N', 2, 0},   {"TYP", 'N', 2, 0},    {"SETUP", 'L', 1, 0},
        {"TOP", 'L', 1, 0},
    };
}

DbfWriter catalogWriter(quint8 version)
{
    DbfWriter writer(version);
    for (const DbfWriter::Field& f : catalogFields())
        writer.addField(f);
    return writer;
}

QList<QString> catalogRow(const QString& name, const QString& system, const QString& typ,
                          const QString& top)
{
    return {name,
            name.isEmpty() ? QString() : name + QStringLiteral(" Autor"),
            QStringLiteral("1.0"),
            QStringLiteral("Beschreibung"),
            QStringLiteral("\\INSTALL\\SETUP.EXE"),
            QStringLiteral("BILD"),
            system,
            typ,
            QStringLiteral("F"),
            top};
}

SignalLog::SignalLog(CatalogTable& table)
{
    QObject::connect(&table, &CatalogTable::viewReset, [this] { m_events.push_back("reset"); });
    QObject::connect(&table, &CatalogTable::currentMoved, [this](int distance) {
        m_events.push_back("moved:" + std::to_string(distance));
    });
    QObject::connect(&table, &CatalogTable::recordFound, [this] { m_events.push_back("found"); });
    QObject::connect(&table, &CatalogTable::afterScroll, [this] { m_events.push_back("scroll"); });
}

std::vector<std::string> SignalLog::take()
{
    // Hands the events over and leaves the list empty, so each call returns only what happened
    // since the previous one.
    return std::exchange(m_events, {});
}

CatalogDir::CatalogDir()
{
    EXPECT_TRUE(m_dir.isValid());
}

void CatalogDir::open(CatalogTable& table, const QString& filter) const
{
    // Directory and filter are set before open(), so the first view is already the filtered one.
    table.setDatabaseName(path());
    table.setFilter(filter);
    table.open();
}

QStringList viewNames(const CatalogTable& table)
{
    QStringList names;
    for (int i = 0; i < table.viewCount(); ++i)
        names.append(table.text(i, CatalogColumn::Name));
    return names;
}

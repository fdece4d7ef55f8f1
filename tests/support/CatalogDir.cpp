/*
 * Keeps a test catalog in a temporary folder and opens tables on it, setting folder and filter
 * before the open.
 */
#include "tests/support/CatalogDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

CatalogDir::CatalogDir()
{
    EXPECT_TRUE(m_dir.isValid());
}

void CatalogDir::open(CatalogTable& table, const QString& filter) const
{
    table.setDatabaseName(path());
    table.setFilter(filter);
    table.open();
}

void CatalogDir::writeBytes(const QByteArray& bytes) const
{
    QFile out(file());
    // A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test catalog");
}

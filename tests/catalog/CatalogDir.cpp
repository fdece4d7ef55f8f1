/*
 * Provides a temporary catalog directory and opens tables on it with a filter.
 */
#include "CatalogDir.h"

#include <gtest/gtest.h>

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

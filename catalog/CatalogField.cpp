#include "catalog/CatalogField.h"

#include "catalog/CatalogTable.h"

CatalogField::CatalogField(const CatalogTable& table, CatalogColumn column)
    : m_table(&table)
    , m_column(column)
{}

QString CatalogField::fieldName() const
{
    return QString::fromLatin1(catalogColumnShape(m_column).name);
}

CatalogField::Kind CatalogField::kind() const
{
    return catalogColumnShape(m_column).kind;
}

int CatalogField::size() const
{
    return catalogColumnShape(m_column).size;
}

QString CatalogField::asString() const
{
    return m_table->text(m_table->position(), m_column);
}

int CatalogField::asInteger() const
{
    return m_table->integer(m_table->position(), m_column);
}

bool CatalogField::asBoolean() const
{
    return m_table->boolean(m_table->position(), m_column);
}

bool CatalogField::isNull() const
{
    return m_table->isNull(m_table->position(), m_column);
}

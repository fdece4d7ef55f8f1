#include "CatalogField.h"

#include "CatalogTable.h"

namespace {

struct ColumnShape
{
    const char* name;
    CatalogField::Kind kind;
    int size;
};

// The field objects' names, classes and text widths; the file's columns must match them.
constexpr ColumnShape columnShapes[catalogColumnCount] = {
    {"NAME", CatalogField::Kind::Text, 30},      {"AUTOR", CatalogField::Kind::Text, 30},
    {"VERSION", CatalogField::Kind::Text, 5},    {"BESCHR", CatalogField::Kind::Text, 254},
    {"PFAD", CatalogField::Kind::Text, 128},     {"VERZ", CatalogField::Kind::Text, 30},
    {"SYSTEM", CatalogField::Kind::SmallInt, 0}, {"TYP", CatalogField::Kind::SmallInt, 0},
    {"SETUP", CatalogField::Kind::Boolean, 0},   {"TOP", CatalogField::Kind::Boolean, 0},
};

const ColumnShape& shape(CatalogColumn column)
{
    return columnShapes[static_cast<int>(column)];
}

} // namespace

CatalogField::CatalogField(const CatalogTable& table, CatalogColumn column)
    : m_table(&table)
    , m_column(column)
{}

QString CatalogField::fieldName() const
{
    return QString::fromLatin1(shape(m_column).name);
}

CatalogField::Kind CatalogField::kind() const
{
    return shape(m_column).kind;
}

int CatalogField::size() const
{
    return shape(m_column).size;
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

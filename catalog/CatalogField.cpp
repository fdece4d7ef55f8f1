/*
 * Reads one column of whatever record is current when the call is made: the value getters first
 * ask the callback for a slot and then fetch from the store, so nothing is cached and a move of
 * the table needs no refresh here.
 */
#include "catalog/CatalogField.h"

#include "catalog/RecordStore.h"

// Only the store's address is kept, so the store must outlive this object and its copies.
CatalogField::CatalogField(const RecordStore& store, CurrentSlot currentSlot, CatalogColumn column)
    : m_store(&store)
    , m_currentSlot(std::move(currentSlot))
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
    const std::optional<quint32> slot = m_currentSlot();
    return slot ? m_store->text(*slot, m_column) : QString();
}

int CatalogField::asInteger() const
{
    const std::optional<quint32> slot = m_currentSlot();
    return slot ? m_store->integer(*slot, m_column) : 0;
}

bool CatalogField::asBoolean() const
{
    const std::optional<quint32> slot = m_currentSlot();
    return slot ? m_store->boolean(*slot, m_column) : false;
}

bool CatalogField::isNull() const
{
    const std::optional<quint32> slot = m_currentSlot();
    return slot ? m_store->isNull(*slot, m_column) : true;
}

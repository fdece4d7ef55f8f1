/*
 * Looks a record up twice in one table: first with filtering off, to learn whether it exists at
 * all, then with filtering on, to make it current within the view chosen in between. A scope guard
 * covers exits by error or without a match, and a lookup by number falls back to the search by
 * name.
 */
#include "catalog/WholeCatalogSearch.h"

namespace {

class FilteringBackOn
{
public:
    explicit FilteringBackOn(CatalogTable& table)
        : m_table(table)
    {}
    ~FilteringBackOn()
    {
        if (m_table.isFiltered())
            return;
        // An exception leaving a destructor would end the program, so errors of setFiltered() stop
        // here.
        try {
            m_table.setFiltered(true);
        } catch (...) {
            // Only reached on the way out of an error, which is the one reported.
        }
    }
    FilteringBackOn(const FilteringBackOn&) = delete;
    FilteringBackOn& operator=(const FilteringBackOn&) = delete;

private:
    CatalogTable& m_table;
};

} // namespace

bool searchWholeCatalog(CatalogTable& table, CatalogColumn column, const QString& key,
                        CatalogTable::LocateOptions options,
                        const std::function<void()>& chooseView)
{
    const FilteringBackOn restore(table);
    table.setFiltered(false);
    const bool found = table.locate(column, key, options);
    if (found && chooseView)
        chooseView();
    // Called here rather than left to the guard, so that the second locate() runs within the view
    // and an error reaches the caller.
    table.setFiltered(true);
    if (found)
        table.locate(column, key, options);
    return found;
}

bool showRecordOfWholeCatalog(CatalogTable& table, int record, const QString& name,
                              const std::function<void()>& chooseView)
{
    {
        // The inner scope ends this guard before the search by name sets up its own.
        const FilteringBackOn restore(table);
        table.setFiltered(false);
        if (table.goToRecord(record) && table.field(CatalogColumn::Name).asString() == name) {
            if (chooseView)
                chooseView();
            table.setFiltered(true);
            table.goToRecord(record);
            return true;
        }
    }
    return searchWholeCatalog(table, CatalogColumn::Name, name, {}, chooseView);
}

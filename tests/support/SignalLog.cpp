/*
 * Turns a table's signals into one ordered list of strings, which take() hands over and empties.
 */
#include "tests/support/SignalLog.h"

#include <utility>

SignalLog::SignalLog(CatalogTable& table)
{
    // The connections capture this without a context object, so the log must outlive the table's
    // last signal.
    QObject::connect(&table, &CatalogTable::viewReset, [this] { m_events.push_back("reset"); });
    QObject::connect(&table, &CatalogTable::currentMoved, [this](int distance) {
        m_events.push_back("moved:" + std::to_string(distance));
    });
    QObject::connect(&table, &CatalogTable::recordFound, [this] { m_events.push_back("found"); });
    QObject::connect(&table, &CatalogTable::afterScroll, [this] { m_events.push_back("scroll"); });
}

std::vector<std::string> SignalLog::take()
{
    return std::exchange(m_events, {});
}

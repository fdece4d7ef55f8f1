#pragma once

#include "catalog/CatalogTable.h"

#include <string>
#include <vector>

// Records every notification of a table in order: "reset", "moved:N", "found", "scroll".
class SignalLog
{
public:
    explicit SignalLog(CatalogTable& table);
    std::vector<std::string> take();

private:
    std::vector<std::string> m_events;
};

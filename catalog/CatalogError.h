#pragma once

#include <stdexcept>

// Every failure of the catalog (opening, a malformed file, a filter text it cannot read)
// arrives as this exception; what() names the precise reason in UTF-8.
class CatalogError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

#pragma once

#include "catalog/CatalogError.h"

// A filter text outside the small language the table understands.
class FilterError : public CatalogError
{
public:
    using CatalogError::CatalogError;
};

#pragma once

#include <gtest/gtest.h>

#include <string>

// Names a parameterised test's row by its `name` member.
template <class Row> std::string rowName(const testing::TestParamInfo<Row>& row)
{
    return row.param.name;
}

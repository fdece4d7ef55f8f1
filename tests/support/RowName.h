#pragma once
// The rows of a TEST_P table are structs with a `name`, most of them in an anonymous namespace
// of their test file. They are named and printed by their `name` from here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

template <class Row>
concept NamedRow = requires(const Row& row)
{
    std::string(row.name);
};

// Names each row of a table after its `name`, so every row is a test of that name (in CTest's
// list too): the fourth argument of INSTANTIATE_TEST_SUITE_P, `RowName()`.
struct RowName
{
    template <NamedRow Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return std::string(info.param.name);
    }
};

namespace rowprinting {

// A row in a failure message is its name rather than its bytes. GoogleTest finds a printer in
// the row's own namespace only, so a test file brings this one there with
// `using rowprinting::PrintTo;`.
template <NamedRow Row> void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

} // namespace rowprinting

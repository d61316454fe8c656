// Tables of cases: each case names itself by its "name" field, in test names and
// in listings, instead of GoogleTest dumping its bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qh3::test {

// Names a parameterised case by its "name" field.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Prints a case by its name in test listings.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

} // namespace qh3::test

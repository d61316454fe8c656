// A broken fuzz property ends the run with its text in every build type, where
// assert() would vanish under NDEBUG.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qh3::fuzz {

[[noreturn]] inline void property_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

} // namespace qh3::fuzz

#define QH3_REQUIRE(condition)                                                                     \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::qh3::fuzz::property_failed(#condition, __FILE__, __LINE__))

// A fuzz target's invariant: when it does not hold, say which and where, and abort so libFuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_check_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: '%s' does not hold\n", file, line, what);
    std::abort();
}

#define CHECK(cond) ((cond) ? void() : fuzz_check_failed(#cond, __FILE__, __LINE__))

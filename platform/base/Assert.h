#pragma once

#include <cstdio>
#include <cstdlib>

// Invariants whose failure would corrupt the document; stays on in release builds.
#define VANTOR_ASSERT(cond)                                                                                            \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "ASSERTION FAILED: %s at %s:%d\n", #cond, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

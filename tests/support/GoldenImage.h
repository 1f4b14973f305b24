#pragma once

#include <gtest/gtest.h>
#include <string>

#include "platform/gfx/Forward.h"

namespace testing_support {

// How far a rendered picture may stray from its golden.
struct GoldenTolerance {
    // How much any premultiplied channel of a pixel may differ before the pixel counts as differing.
    int channel { 3 };
    // The share of pixels that may differ all the same (0.001 is one in a thousand), for scenes whose
    // antialiased edges the rasteriser may place a fraction of a pixel apart.
    double differingPixelShare { 0 };
};

// Whether this run rewrites goldens (pictures and documents) instead of checking them: VANTOR_UPDATE_GOLDENS=1
// in the environment, and no other value.
bool updatingGoldens();

// Compares a rendered picture with its golden PNG, tests/fixtures/<goldenName> (".png" included): they match
// when the pixel sizes agree and no more pixels differ than the tolerance allows. With VANTOR_UPDATE_GOLDENS=1
// in the environment the golden is written from the picture instead: goldens change only on purpose, and are
// looked at before they are committed. On a mismatch the rendered picture is written to
// <build>/golden-failures/<goldenName>, and the message says how many pixels differ, the largest difference
// and where it is, and the box the differing pixels lie in.
::testing::AssertionResult matchesGoldenImage(
    const gfx::Image& rendered, const std::string& goldenName, GoldenTolerance tolerance = {});

} // namespace testing_support

#pragma once

// The surroundings of an editor benchmark: its console lines dropped so they do not drown the figures, a main
// loop on a manual clock, and a fresh home set up inside them and gone before them. Declare it before what
// runs on the loop.

#include <filesystem>
#include <string_view>

#include "bench/support/BenchHome.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace benchsupport {

class QuietLoopHome {
public:
    explicit QuietLoopHome(bool withPhotos = false)
        : m_home(withPhotos)
    {
    }

    base::RunLoop& loop() { return m_loop; }
    base::ManualClock& clock() { return m_clock; }
    const std::filesystem::path& path() const { return m_home.path(); }

private:
    base::ScopedLogCapture m_quiet { [](std::string_view) {} };
    base::ManualClock m_clock { 100 };
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    BenchHome m_home;
};

} // namespace benchsupport

#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

namespace detail {
    inline std::uint64_t ioCount(const std::string& wanted)
    {
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value) {
            if (key == wanted)
                return value;
        }
        ADD_FAILURE() << "no " << wanted << " in /proc/self/io";
        return 0;
    }
} // namespace detail

// Bytes this process has asked the kernel to read so far, whatever reads them (the page cache included, so reads
// of a sparse file count): a test can hold code to reading a file's head without timing it.
inline std::uint64_t bytesReadByThisProcess()
{
    return detail::ioCount("rchar:");
}

// The read calls this process has made so far: a test can hold a walk to reading in large pieces.
inline std::uint64_t readCallsByThisProcess()
{
    return detail::ioCount("syscr:");
}

} // namespace testing_support

#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// Bytes this process has asked the kernel to read so far, whatever reads them (the page cache included, so reads
// of a sparse file count): a test can hold code to reading a file's head without timing it.
inline std::uint64_t bytesReadByThisProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no read count in /proc/self/io";
    return 0;
}

} // namespace testing_support

#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test_support {

// A sanitizer brings its own allocator, which holds freed memory in quarantine and its own caches: resident bytes
// then do not fall when the program gives freed memory back, so only glibc's allocator can show it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAllocatorIsGlibcs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kAllocatorIsGlibcs = false;
#else
inline constexpr bool kAllocatorIsGlibcs = true;
#endif
#else
inline constexpr bool kAllocatorIsGlibcs = true;
#endif
inline constexpr const char* kSanitizerKeepsFreedMemory
    = "the sanitizer's allocator keeps freed memory, so resident bytes cannot show it given back";

// Resident bytes of this process, as the system counts them.
inline long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

// Leaves about `bytes` freed but resident in malloc's arenas, as work on another thread does: blocks under the
// size malloc maps on its own, written, all freed on their thread but the last. That one holds its arena's top,
// so malloc keeps the freed space below it for reuse; it is returned, filled with 1s.
inline std::unique_ptr<unsigned char, FreeBlock> leaveFreedMemoryInArenas(std::size_t bytes)
{
    constexpr std::size_t kBlock = 64 << 10;
    void* kept = nullptr;
    std::thread([&kept, bytes] {
        std::vector<void*> blocks;
        for (std::size_t made = 0; made <= bytes; made += kBlock) {
            blocks.push_back(std::malloc(kBlock));
            std::memset(blocks.back(), 1, kBlock);
        }
        kept = blocks.back();
        blocks.pop_back();
        for (void* block : blocks)
            std::free(block);
    }).join();
    return std::unique_ptr<unsigned char, FreeBlock>(static_cast<unsigned char*>(kept));
}

} // namespace test_support

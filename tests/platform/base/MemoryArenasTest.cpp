#include "platform/base/MemoryArenas.h"

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/FreedMemory.h"

namespace {

// The arenas malloc has made in this process, as it reports them.
size_t arenaCount()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (!stream)
        return 0;
    malloc_info(0, stream);
    std::fclose(stream);
    std::string_view report(text, size);
    size_t count = 0;
    for (size_t at = report.find("<heap nr="); at != std::string_view::npos; at = report.find("<heap nr=", at + 1))
        ++count;
    std::free(text);
    return count;
}

TEST(MemoryArenasTest, ThreadsAllocatingAtOnceShareAFewArenas)
{
    base::shareMemoryArenas();
    // Every thread holds a block while all the others allocate theirs, so none can take an arena another let go.
    constexpr int kThreads = 8;
    std::barrier allAllocated(kThreads);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([&allAllocated] {
            void* block = std::malloc(4096);
            allAllocated.arrive_and_wait();
            std::free(block);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_GE(arenaCount(), 1u);
    EXPECT_LE(arenaCount(), size_t(base::kMemoryArenas));
}

TEST(MemoryArenasTest, FreedMemoryGoesBackToTheSystem)
{
    if (!test_support::kAllocatorIsGlibcs)
        GTEST_SKIP() << test_support::kSanitizerKeepsFreedMemory;
    base::shareMemoryArenas();
    constexpr long kFreed = 32 << 20;
    auto kept = test_support::leaveFreedMemoryInArenas(kFreed);
    long before = test_support::residentBytes();
    base::returnFreedMemory();
    long after = test_support::residentBytes();
    // Most of it goes; the block still in use stays as it was.
    EXPECT_GT(before - after, kFreed / 2);
    EXPECT_EQ(kept.get()[0], 1);
}

} // namespace

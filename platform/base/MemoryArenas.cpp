#include "platform/base/MemoryArenas.h"

#include <atomic>
#include <malloc.h>

namespace base {

namespace {

    std::atomic<bool> s_freedMemoryNoted { false };

} // namespace

void shareMemoryArenas()
{
    // Only advice: without it every thread still allocates, from an arena of its own.
    (void)mallopt(M_ARENA_MAX, kMemoryArenas);
}

void returnFreedMemory()
{
    // What was noted goes back with the rest.
    s_freedMemoryNoted = false;
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

void noteFreedMemory()
{
    s_freedMemoryNoted = true;
}

bool returnNotedFreedMemory()
{
    if (!s_freedMemoryNoted.exchange(false))
        return false;
    returnFreedMemory();
    return true;
}

} // namespace base

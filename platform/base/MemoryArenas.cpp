#include "platform/base/MemoryArenas.h"

#include <malloc.h>

namespace base {

void shareMemoryArenas()
{
    // Only advice: without it every thread still allocates, from an arena of its own.
    (void)mallopt(M_ARENA_MAX, kMemoryArenas);
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

} // namespace base

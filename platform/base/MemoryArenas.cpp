#include "platform/base/MemoryArenas.h"

#include <malloc.h>

namespace base {

void shareMemoryArenas()
{
    // Only advice: without it every thread still allocates, from an arena of its own.
    (void)mallopt(M_ARENA_MAX, kMemoryArenas);
}

} // namespace base

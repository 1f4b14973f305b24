#include "platform/gfx/detail/Quantiser.h"

#include <dlfcn.h>

namespace gfx::detail {

void useOneOpenMpThreadHere()
{
    // Looked up at run time: the OpenMP runtime is the quantiser's dependency, not ours.
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

} // namespace gfx::detail

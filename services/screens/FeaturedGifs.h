#pragma once

#include <vector>

#include "platform/base/Ref.h"
#include "shell/LMGifAsset.h"

// The app's featured GIFs as records every row and picker shares, made once from AppData's list (in the
// order of that first read): a size learned where one is shown holds wherever it is shown. Main thread.
class FeaturedGifs {
public:
    static const std::vector<Ref<shell::LMGifAsset>>& shared();
    // Records the size of a loaded GIF once; true when it was not known before.
    static bool learnSize(shell::LMGifAsset&, double width, double height);
    // Forgets the records (between tests).
    static void reset();
};

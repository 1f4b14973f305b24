#pragma once

#include <filesystem>

#include "gpu/Forward.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

// The video-file texture source: reads a movie frame by frame, turns each frame by the track's preferred
// transform and hands it to its consumers. Reading movies needs the media layer, which this build does not
// have yet, so making a source is refused.
class LMGpuVideoSource final {
public:
    // Unsupported: this build cannot read movies.
    static base::Expected<Ref<LMGpuVideoSource>> create(const std::filesystem::path& url);

    LMGpuVideoSource() = delete;
};

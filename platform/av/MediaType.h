#pragma once

namespace av {

// The kind of samples a track carries.
enum class MediaType {
    Video,
    Audio,
};

} // namespace av

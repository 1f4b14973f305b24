#pragma once

namespace av {

// Where a movie writing stands. Shared with the video writer's interface, which reports the same states.
enum class AssetWriterStatus {
    Unknown,
    Writing,
    Completed,
    Failed,
    Cancelled,
};

} // namespace av

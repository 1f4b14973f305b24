#pragma once

#include <optional>

#include "platform/av/Time.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace av::detail {

// One picture of an export, placed on the output's timeline (zero is the start of the exported range).
struct OutputVideoFrame {
    Ref<gfx::Image> image;
    Time time;
};

// The pictures of an export in output order.
class ExportVideoSource {
public:
    virtual ~ExportVideoSource() = default;
    // None after the last picture.
    virtual base::Expected<std::optional<OutputVideoFrame>> next() = 0;
};

} // namespace av::detail

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/base/Ref.h"

namespace kit {
class AnimatedImage;
}
namespace ui {
class KeyframeAnimation;
}

// GIF data as a looping "contents" animation of its frames, starting at the export's zero time; null when the
// data holds no frame that decodes. GIF objects play it on their layer and the exports draw it frame by frame.
Ref<ui::KeyframeAnimation> gifContentsAnimation(std::span<const std::uint8_t> gifData);

// A GIF that gives an export something to play: one with frames and the data they came from.
bool gifPlaysInExport(const Ref<kit::AnimatedImage>&);
// Seconds one pass of the GIF needs in the exported video, rounded up to whole seconds; none without a GIF.
std::optional<double> gifExportLength(const Ref<kit::AnimatedImage>&);

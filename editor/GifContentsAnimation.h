#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Ref.h"

namespace ui {
class KeyframeAnimation;
}

// GIF data as a looping "contents" animation of its frames, starting at the export's zero time; null when the
// data holds no frame that decodes. GIF objects play it on their layer and the exports draw it frame by frame.
Ref<ui::KeyframeAnimation> gifContentsAnimation(std::span<const std::uint8_t> gifData);

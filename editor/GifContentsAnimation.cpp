#include "editor/GifContentsAnimation.h"

#include <cmath>
#include <limits>

#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/animation/MediaTime.h"

Ref<ui::KeyframeAnimation> gifContentsAnimation(std::span<const std::uint8_t> gifData)
{
    auto created = gfx::GifReader::create(gifData);
    if (!created.hasValue())
        return nullptr;
    gfx::GifReader& reader = *created.value();

    // A frame's picture and its delay go in together, so values and key times never drift apart; a frame
    // that does not decode takes its delay with it.
    std::vector<ui::AnimationValue> frames;
    std::vector<double> delays;
    double total = 0;
    for (size_t index = 0; index < reader.frameCount(); ++index) {
        auto frame = reader.frameAt(index);
        if (!frame.hasValue())
            continue;
        // The frame reader's own length for frames without a stated delay (never zero).
        double delay = reader.delayTime(index).value_or(reader.frameDuration(index));
        double rounded = static_cast<float>(delay);
        frames.emplace_back(frame.value());
        delays.push_back(rounded);
        total += rounded;
    }
    if (frames.empty() || !(total > 0))
        return nullptr;

    std::vector<double> keyTimes;
    keyTimes.reserve(delays.size());
    double running = 0;
    for (double delay : delays) {
        keyTimes.push_back(running / total);
        running += delay;
    }

    auto animation = ui::KeyframeAnimation::create("contents");
    animation->setValues(std::move(frames));
    animation->setKeyTimes(std::move(keyTimes));
    animation->setTimingFunction(ui::TimingFunction::linear());
    animation->setDuration(total);
    animation->setRepeatCount(std::numeric_limits<double>::infinity());
    animation->setBeginTime(ui::kAnimationBeginTimeAtZero);
    animation->setRemovedOnCompletion(false);
    return animation;
}

bool gifPlaysInExport(const Ref<kit::AnimatedImage>& gif)
{
    return gif && gif->frameCount() > 0 && !gif->data().empty();
}

std::optional<double> gifExportLength(const Ref<kit::AnimatedImage>& gif)
{
    if (!gif)
        return std::nullopt;
    return std::ceil(gif->duration());
}

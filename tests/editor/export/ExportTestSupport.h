#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/GifContentsAnimation.h"
#include "editor/LMAnimatedContent.h"
#include "editor/LMEditorResult.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/editor/export/GifBytes.h"

namespace editor_export_test {

// An image object that plays a GIF, standing in for the GIF objects and GIF photo slots: it shows the
// GIF's first frame on the canvas and gives the export the GIF's contents animation.
class TestGifObject final : public LMImageObjectView, public LMAnimatedContent {
public:
    static Ref<TestGifObject> make(gfx::Rect frame, std::vector<uint8_t> gif)
    {
        auto object = Ref<TestGifObject>(new TestGifObject(frame));
        object->initWithFrame();
        object->gifData = std::move(gif);
        // Bytes that cannot be read leave the reader null and the duration 0, so the object counts
        // as still. Tests use this for a GIF without frames.
        if (auto reader = gfx::GifReader::create(object->gifData); reader.hasValue()) {
            object->reader = reader.value();
            for (size_t i = 0; i < object->reader->frameCount(); ++i)
                object->duration += object->reader->frameDuration(i);
            if (auto first = object->reader->frameAt(0); first.hasValue())
                object->setImage(first.value(), std::nullopt, false);
        }
        return object;
    }

    bool isAnimatedForExport() const override { return reader != nullptr; }
    std::optional<double> exportAnimationLength() const override
    {
        if (!reader)
            return std::nullopt;
        // Rounded up to whole seconds: 2.3 gives 3 and 0.1 gives 1.
        return std::ceil(duration);
    }
    void stopAnimating() override { events.push_back("stop"); }
    void resumeAnimating() override { events.push_back("resume"); }
    void playAnimating() override { events.push_back("play"); }
    void fillExportLayer(ui::Layer& layer, double) override
    {
        // The flips are added to the transform the layer already has, so its placement and
        // rotation are kept.
        auto transform = layer.affineTransform();
        if (isFlipVertical())
            transform = transform.scaled(1, -1);
        if (isFlipHorizontal())
            transform = transform.scaled(-1, 1);
        layer.setAffineTransform(transform);
        // Old animations go first, so filling the same layer again does not stack a second one.
        layer.removeAllAnimations();
        if (auto animation = gifContentsAnimation(gifData))
            layer.addAnimation(animation, "contents");
    }
    // Shows the frame the GIF shows at `seconds` (looping), as the exported video should.
    void showFrameAt(double seconds)
    {
        // Needs a readable GIF with a duration above zero. With four half-second frames, 2.7 wraps
        // to 0.7; taking off 0.5 leaves 0.2, the next 0.5 makes it negative, and the second frame
        // is shown. A time exactly on a change belongs to the later frame.
        double t = std::fmod(seconds, duration);
        for (size_t i = 0; i < reader->frameCount(); ++i) {
            t -= reader->frameDuration(i);
            if (t < 0) {
                setImage(reader->frameAt(i).value(), std::nullopt, false);
                return;
            }
        }
    }

    std::vector<uint8_t> gifData;
    Ref<gfx::GifReader> reader;
    // The sum of the frame durations, not rounded, because showFrameAt() wraps by the GIF's true
    // loop.
    double duration { 0 };
    std::vector<std::string> events;

private:
    explicit TestGifObject(gfx::Rect frame)
        : LMImageObjectView(frame)
    {
    }
};

// A text-like object whose animation only shows the play button.
class TestAnimatedLabel final : public LMImageObjectView, public LMAnimatedContent {
public:
    static Ref<TestAnimatedLabel> make(double seconds, bool hasEffect)
    {
        auto object = Ref<TestAnimatedLabel>(new TestAnimatedLabel({ 0, 0, 80, 40 }));
        object->initWithFrame();
        object->seconds = seconds;
        object->hasEffect = hasEffect;
        return object;
    }
    bool isAnimatedForExport() const override { return hasEffect; }
    bool showsPlayButton() const override { return hasEffect; }
    std::optional<double> exportAnimationLength() const override
    {
        if (!hasEffect)
            return std::nullopt;
        // Half a second is added before rounding up, so 0.4 gives 1, 1.0 gives 2 and 1.6 gives 3.
        return std::ceil(seconds + 0.5);
    }
    // Adds nothing to the layer; the label only serves checks of length and play button.
    void fillExportLayer(ui::Layer&, double) override { }
    double seconds { 0 };
    bool hasEffect { true };

private:
    explicit TestAnimatedLabel(gfx::Rect frame)
        : LMImageObjectView(frame)
    {
    }
};

} // namespace editor_export_test

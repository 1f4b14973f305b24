#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/controls/ImageView.h"

// The chequer of light grey and white squares shown behind a see-through canvas, so that its clear parts read as
// clear. Drawn in its bounds at every render, it follows the canvas's size and transform. Main thread.
class LMTransparencyPatternView final : public ui::ImageView {
public:
    static constexpr double kSquareSide = 8;

    explicit LMTransparencyPatternView(gfx::Rect frame);
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

    // Whether the canvas in front can be seen through. Behind an opaque canvas the pattern paints nothing: it
    // would be covered, and drawn at every render it costs as much as the canvas itself.
    void setSeeThrough(bool);
    bool isSeeThroughForTesting() const { return m_seeThrough; }

private:
    bool m_seeThrough { false };
};

// Keeps the pattern out of whatever is drawn while it lives: the pattern is only for the screen, and a saved,
// exported or thumbnail picture keeps the canvas's clear pixels clear.
class LMTransparencyPatternLeftOut {
public:
    explicit LMTransparencyPatternLeftOut(Ref<ui::View> pattern);
    ~LMTransparencyPatternLeftOut();
    LMTransparencyPatternLeftOut(const LMTransparencyPatternLeftOut&) = delete;
    LMTransparencyPatternLeftOut& operator=(const LMTransparencyPatternLeftOut&) = delete;

private:
    Ref<ui::View> m_pattern;
    bool m_wasHidden { true };
};

#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/View.h"

class LMColorMagnifier;
namespace controls {
class LMEyeDropperViewDelegate;
}
namespace ui {
class GestureRecognizer;
}

// The canvas's main image container doubling as the eyedropper: while running it shows a loupe over the
// colour view and reports the colour under the loupe's centre at the start and at every drag step. The
// colour view is rendered for every pick outside a drag; a drag renders it once when it begins and samples
// that picture at every step, so a step costs one pixel. Main thread.
class LMEyeDropperView final : public ui::View {
public:
    static Ref<LMEyeDropperView> create(gfx::Rect frame = {});
    explicit LMEyeDropperView(gfx::Rect frame);
    ~LMEyeDropperView() override;

    static constexpr double kHandleSize = 130;

    void start(Ref<ui::View> colorView, gfx::Color originalColor, WeakRef<controls::LMEyeDropperViewDelegate>);
    void stop();
    // p in the colour view's coordinates; reports through the delegate.
    void pickColor(gfx::Point p);
    bool isRunning() const { return m_colorHandle != nullptr; }

    const Ref<LMColorMagnifier>& colorHandle() const { return m_colorHandle; }
    const Ref<ui::View>& colorView() const { return m_colorView; }

    // The colour of the picture at point p (one pixel per point, premultiplied components / 255); none when
    // the 1 x 1 context cannot be made.
    static std::optional<gfx::Color> colorAt(const gfx::Image&, gfx::Point p);

    void handlePanned(ui::GestureRecognizer&);
    void layoutSubviews() override;

private:
    void renderColorView();

    Ref<LMColorMagnifier> m_colorHandle;
    Ref<ui::View> m_colorView;
    WeakRef<controls::LMEyeDropperViewDelegate> m_delegate;
    // The colour view as drawn when the current drag (or the start) began.
    Ref<gfx::Image> m_snapshot;
    bool m_dragging { false };
};

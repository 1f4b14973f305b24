#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"

namespace ui {
class ViewController;
}

// Told the size the user entered in the custom canvas size dialog.
class LMCustomeCanvasSizeVCDelegate {
public:
    virtual ~LMCustomeCanvasSizeVCDelegate() = default;
    virtual void didSetCustomCanvasSize(gfx::Size) { }
};

// The custom canvas size dialog's rule for the entered numbers: both sides above 0, each side at most
// kMaxCanvasSide and the area at most kMaxCanvasArea points; anything else is refused with the "Sorry"
// alert, as an empty field is.
struct LMCanvasSizeLimits {
    static constexpr double kMaxCanvasSide = 8192;
    static constexpr double kMaxCanvasArea = 36'000'000;
    static bool isAcceptable(double width, double height);
    static constexpr const char* kRefusedMessage = "Please enter a canvas size from 1 to 8192 on each side.";
};

namespace shell {

// The dialog is registered by the editor's screens; the screens that open it (the canvas panel, the design
// chooser and its home row) reach it by these names and hand it their delegate through the receiver.
inline constexpr const char* kCustomCanvasSizeStoryboard = "Design";
inline constexpr const char* kCustomCanvasSizeScene = "LMCustomCanvasSizeVC";

class LMCustomCanvasSizeInputReceiver {
public:
    virtual ~LMCustomCanvasSizeInputReceiver() = default;
    virtual void setSizeDelegate(WeakRef<LMCustomeCanvasSizeVCDelegate>) = 0;
};

// The dialog over `screen` (over its context, cross-dissolving), reporting to `delegate`; false and nothing
// shown when no dialog is registered.
bool presentCustomCanvasSizeDialog(ui::ViewController& screen, WeakRef<LMCustomeCanvasSizeVCDelegate> delegate);

} // namespace shell

#pragma once

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"

namespace ui {
class ViewController;
}

namespace controls {

// Told each colour the canvas eyedropper picks.
class LMEyeDropperViewDelegate {
public:
    virtual ~LMEyeDropperViewDelegate() = default;
    virtual void eyeDropperDidPickColor(gfx::Color) = 0;
};

// What the tool panels ask of the editing screen: keep the canvas visible above a bottom panel and size
// the bottom tool area. The editing screen implements it.
class LMToolPanelHost {
public:
    virtual ~LMToolPanelHost() = default;
    virtual void fitEditorAbovePanel(double panelHeight, bool animated) = 0;
    virtual void setDefaultToolAreaHeight() = 0;
    virtual void setTallToolAreaHeight() = 0;
    virtual void restoreEditorPosition(bool animated) = 0;
    // The editing screen itself, which presents dialogs for the panels.
    virtual ui::ViewController* presentingScreen() = 0;
    // Brings the header's object buttons up to date after a panel changed the selection's state.
    virtual void updateObjectEditButtons() { }
};

// The canvas of the open editing screen as the panels reach it: its editing screen and its eyedropper.
// The editing screen installs itself while it lives; with none, panels change no layout and the eyedropper
// buttons do nothing.
class LMCurrentCanvas {
public:
    virtual ~LMCurrentCanvas() = default;
    virtual LMToolPanelHost* editMainVC() = 0;
    // Starts sampling the canvas with the colour as the magnifier's start; reports to the delegate.
    virtual void startEyeDropper(gfx::Color startingColor, WeakRef<LMEyeDropperViewDelegate>) = 0;
    virtual void stopEyeDropper() = 0;

    using Registration = base::Installed<WeakRef<LMCurrentCanvas>>::Registration;

    // The newest installed canvas while it lives.
    static Ref<LMCurrentCanvas> current();
    [[nodiscard]] static Registration installCurrent(WeakRef<LMCurrentCanvas>);
};

} // namespace controls

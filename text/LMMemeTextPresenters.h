#pragma once

#include <functional>

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"

class LMEditMemeTextVC;
class LMEditorView;
namespace ui {
class ViewController;
}

// Connects the canvas's meme captions to the meme text dialog and the meme text panel: a tap on a caption
// (or the set-up of a meme canvas) asks for the style's texts, a tap on the keep-calm block for the block's
// text; a submitted dialog opens the panel, which `showPanel` puts on the editing screen's bottom tool
// navigation. The panel's changes go to the current canvas. The dialogs are presented from the given screen
// while it lives. Called by the editing screen when it loads; the presenters stay installed while the
// returned registrations live. Main thread.
[[nodiscard]] base::HookRegistrations installMemeTextPresenters(
    WeakRef<ui::ViewController> presenter, std::function<void(Ref<ui::ViewController> panel)> showPanel = {});

// The meme text panel with the canvas's current sizes, defaults, font, colour and drop shadow.
Ref<LMEditMemeTextVC> makeMemeTextPanel(LMEditorView&);

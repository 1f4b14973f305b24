#pragma once

#include "platform/base/Ref.h"

namespace ui {
class ViewController;
}

// Connects the canvas's meme captions to the meme text dialog: a tap on a caption (or the set-up of a meme
// canvas) asks for the style's texts, a tap on the keep-calm block for the block's text. The dialogs are
// presented from the given screen while it lives. Called by the editing screen when it loads. Main thread.
void installMemeTextPresenters(WeakRef<ui::ViewController> presenter);

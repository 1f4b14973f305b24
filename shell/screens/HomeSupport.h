#pragma once

#include <string_view>

#include "platform/base/Ref.h"

namespace ui {
class ViewController;
}

// What the home screens and their tool strip share for opening other screens. Main thread only.
namespace shell::screens::homesupport {

// Pushes onto the host's navigation controller; nothing without one.
void push(ui::ViewController& host, Ref<ui::ViewController> screen);

// A registered scene, or null; the caller says what is missing if it matters.
Ref<ui::ViewController> registeredScene(std::string_view storyboardName, std::string_view identifier);
// A storyboard's initial scene, or null.
Ref<ui::ViewController> initialScene(std::string_view storyboardName);
// A registered scene, or null with a console line naming it.
Ref<ui::ViewController> scene(std::string_view storyboardName, std::string_view identifier);

// An AI creation screen ("MagicAI") told it was opened from the start page, or null with a console line.
Ref<ui::ViewController> aiCreationScene(std::string_view identifier);

// Pushes the editing screen on a blank square design `side` points wide.
void pushBlankDesign(ui::ViewController& host, double side);

// The platform's picker in place of the start page's photo chooser, when that is not registered: a picture
// opens a design on it, a movie or GIF (where allowed) the video editor.
void presentStartPhotoPicker(ui::ViewController& host, bool allowsVideo);

} // namespace shell::screens::homesupport

#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// A bundle image by name ("images/<name>.svg" drawn at `side` points at the screen scale, or
// "images/<name>.png"); null when the bundle has neither. Drawn images are kept for the run.
Ref<gfx::Image> editorBundleImage(std::string_view name, double side = 30);

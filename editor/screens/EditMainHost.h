#pragma once

#include "platform/base/Ref.h"

class LMEditMainVC;
namespace ui {
class ViewController;
}

// The editing screen whose panel navigation holds `panel`; none when the panel is shown elsewhere.
WeakRef<LMEditMainVC> editMainHosting(ui::ViewController& panel);

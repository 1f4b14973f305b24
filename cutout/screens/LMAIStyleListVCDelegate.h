#pragma once

#include <optional>

#include "shell/LMTemplate.h"

namespace ui {
class ViewController;
}

// Hears every change of the style picker's selection: the style, or none when it was cleared.
class LMAIStyleListVCDelegate {
public:
    virtual ~LMAIStyleListVCDelegate() = default;
    virtual void didSelectStyle(ui::ViewController& picker, const std::optional<shell::LMTemplate>&) = 0;
};

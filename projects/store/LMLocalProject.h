#pragma once

#include <string>

#include "platform/gfx/Size.h"

// One row of the project database's "projects" table as the list screens show it. Every query makes new
// records; the favourite operations change the record they are given, and the selection screens keep their
// selection in it. Main thread.
class LMLocalProject {
public:
    std::string projectId;
    // The stored thumbnail size, or 1 by 1 when a stored side is below 1.
    gfx::Size thumbSize { 1, 1 };
    bool isFavorite { false };
    bool isSelected { false };
};

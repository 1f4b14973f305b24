#pragma once

#include "controls/LMListRows.h"
#include "platform/base/Ref.h"

class LMRecentProjectsCell;

// The recent-projects strip as a row of the home's list: the home configures its rows through the shared
// row base, and the strip keeps its own loading, refresh and "See all".
class LMHomeRecentProjectsRow final : public controls::LMBaseListCell {
public:
    LMHomeRecentProjectsRow();

    void updateTitleColor() override;
    void layoutSubviews() override;

private:
    Ref<LMRecentProjectsCell> recentProjects;
};

// Registers the row with the home's row registry.
void registerRecentProjectsHomeRow();

/*
 * Wraps the recent-projects strip in a home list row, passing the row's mode flags on and
 * stretching the strip over the whole row.
 */
#include "projects/screens/LMHomeRecentProjectsRow.h"

#include "projects/screens/LMRecentProjectsCell.h"

LMHomeRecentProjectsRow::LMHomeRecentProjectsRow()
    : recentProjects(base::makeRef<LMRecentProjectsCell>())
{
    contentView().addSubview(recentProjects);
}

void LMHomeRecentProjectsRow::updateTitleColor()
{
    // The flags are copied before the strip's updateTitleColor runs, so that it works with this
    // row's current values.
    recentProjects->isMemeMode = isMemeMode;
    recentProjects->isFromStartPage = isFromStartPage;
    recentProjects->isGraphicMode = isGraphicMode;
    recentProjects->updateTitleColor();
}

void LMHomeRecentProjectsRow::layoutSubviews()
{
    controls::LMBaseListCell::layoutSubviews();
    recentProjects->setFrame(contentView().bounds());
}

void registerRecentProjectsHomeRow()
{
    // The registry receives a factory, so a row is built only when one is requested.
    controls::LMHomeRowRegistry::registerRow(controls::LM_LIST_CELL_TYPE::_recent_project,
        [] { return std::static_pointer_cast<controls::LMBaseListCell>(base::makeRef<LMHomeRecentProjectsRow>()); });
}

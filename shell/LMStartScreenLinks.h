#pragma once

#include <memory>

namespace shell {

// What the start screen and the projects page it embeds know of each other, so that neither library links
// the other: the page switches back to the home tab through its start screen, and the start screen asks
// the page to scroll its grid to the first item.
class LMStartScreenHost {
public:
    virtual ~LMStartScreenHost() = default;
    // 0 home, 1 projects.
    virtual void selectTab(int index) = 0;
};

class LMProjectsPage {
public:
    virtual ~LMProjectsPage() = default;
    virtual void scrollProjectsToTop() = 0;
    // The start screen that embeds the page (weakly held by the page).
    virtual void setStartScreen(std::weak_ptr<LMStartScreenHost>) = 0;
};

} // namespace shell

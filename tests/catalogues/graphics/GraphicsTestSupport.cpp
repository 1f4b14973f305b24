/*
 * Builds the window the sticker screen tests run in: a navigation stack whose root is a plain
 * screen, and an observer that appends each graphic-selected notification's object to posted.
 */
#include "tests/catalogues/graphics/GraphicsTestSupport.h"

#include "catalogues/screens/GraphicListScreens.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/NotificationNames.h"
#include "tests/support/Idle.h"

namespace graphics_testing {

GraphicsScreenTest::GraphicsScreenTest()
{
    shell::AppData::shared().iphoneFlag = true;
    registerGraphicListScreens();
    m_observer = base::NotificationCenter::defaultCenter().addObserver(shell::selectedGraphicItemNotification,
        [this](const base::Notification& note) { posted.push_back(note.object); });
    // The plain root counts as one entry, so a stack with a screen popped back off has size 1.
    m_navigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
    showWindow(m_navigation);
}

GraphicsScreenTest::~GraphicsScreenTest()
{
    // The observer's callback captures this and writes to posted, so it must go before the members
    // do.
    base::NotificationCenter::defaultCenter().removeObserver(m_observer);
    closeWindow();
    m_navigation = nullptr;
}

std::vector<std::string> GraphicsScreenTest::alertTitles() const
{
    std::vector<std::string> titles;
    for (const auto& alert : alerts)
        titles.push_back(alert.title);
    return titles;
}

} // namespace graphics_testing

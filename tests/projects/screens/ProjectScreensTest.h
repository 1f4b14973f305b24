#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Forward.h"
#include "platform/gfx/Point.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/LMLocalProject.h"
#include "shell/LMStartScreenLinks.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace projects_test {

// Stands in for the start screen: the root of a navigation controller that embeds the projects tab and
// records the tab switches asked of it.
class FakeStartScreen : public ui::ViewController, public shell::LMStartScreenHost {
public:
    void selectTab(int index) override { selectedTabs.push_back(index); }
    std::vector<int> selectedTabs;
};

// Project stores in a temp home plus a headless window whose navigation controller starts at a fake start
// screen; the project scenes are registered.
class ProjectScreensTest : public ProjectStoreTest {
protected:
    ProjectScreensTest();
    ~ProjectScreensTest() override;

    // Shows `screen` pushed over the start screen (or as the start screen's only child when embed is set).
    void show(const Ref<ui::ViewController>& screen, bool embed = false);
    void settle();
    // A stored project whose thumbnail is `width` x `height` pixels in a colour picked by `hue` (0 to 1); a
    // negative hue gives a plain white thumbnail, as a blank design has.
    std::string addProject(int width, int height, double hue, bool favorite = false);
    // The alert or sheet presented by the window's screens, if any.
    ui::AlertController* presentedAlert() const;
    // Chooses the action of the presented alert titled `title`; false when there is none.
    bool chooseAlertAction(const std::string& title);
    std::vector<std::string> alertActionTitles() const;
    void tapView(ui::View&);
    void tapItem(ui::CollectionView&, size_t item);
    void screenshot(const std::string& name);
    void setPad(bool pad);

    Ref<ui::Window> window;
    Ref<ui::NavigationController> navigation;
    Ref<FakeStartScreen> start;
    std::unique_ptr<host::HeadlessHost> host;
    std::filesystem::path shots;
};

std::vector<std::string> projectIds(const std::vector<Ref<LMLocalProject>>&);
// The darkest channel sum of the pixels on a line of points, from `from` to `to`, of a window snapshot.
int darkestOnLine(const gfx::Image& shot, gfx::Point from, gfx::Point to);

} // namespace projects_test

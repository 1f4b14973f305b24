#pragma once

#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/LMStartScreenLinks.h"

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

namespace shell::screens {

class LMHomeBaseVC;

// The start screen: the home and projects tabs at its bottom, the home embedded at load, the projects
// container ("Projects" storyboard, LMProjectsContainerVC) embedded in a navigation controller. Lives as
// the root of the centre panel's navigation controller. Main thread only.
class LMStartBaseVC : public ui::ViewController, public LMStartScreenHost {
public:
    LMStartBaseVC();
    ~LMStartBaseVC() override;

    virtual void returnToStart();
    virtual void scrollHomeToTop();
    void selectTab(int index) override;
    virtual void homeTabTapped();
    // Opens or closes the side menu of the container that holds this screen.
    void toggleSideMenu();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Binds an embedded page as the storyboard's embed did ("gotoHome", "gotoProjects").
    void prepareForSegue(const std::string& identifier, const Ref<ui::ViewController>& destination);

protected:
    Ref<ui::View> viewHome;
    Ref<ui::View> viewProjects;
    Ref<ui::View> viewTabHome;
    Ref<ui::ImageView> igvCreate;
    Ref<ui::Label> lblCreate;
    Ref<ui::View> viewTabProjects;
    Ref<ui::ImageView> igvProjects;
    Ref<ui::Label> lblProjects;
    bool isFirstLoad { true };
    int selectedTabIndex { -1 };
    // The projects page's own screen (the first screen of its navigation controller), when it is one.
    WeakRef<ui::ViewController> myProjectsVC;
    Ref<ui::ViewController> projectsNavigation;
    Ref<LMHomeBaseVC> homeBaseVC;

private:
    std::vector<base::ObserverId> m_observers;
    Ref<ui::View> m_tabBar;
    // Checked once per load; an alert can only be presented once the screen is in a window.
    bool m_ratingPromptDue { false };
};

// The start screen of this code base's editions.
class MNStartVC final : public LMStartBaseVC {
public:
    void loadView() override;
    void viewDidLoad() override;

private:
    Ref<ui::View> viewHomeContainer;
    Ref<ui::View> viewProjectsContainer;
};

} // namespace shell::screens

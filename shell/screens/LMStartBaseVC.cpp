/*
 * Runs the start screen: two pages that share one area above a tab bar, with one page visible at a
 * time. loadView builds the empty pages and the tabs; viewDidLoad embeds the projects page,
 * selects the home tab, and in MNStartVC then embeds the home. Taps and app-wide notifications
 * both end in the same few methods, selectTab, scrollHomeToTop and returnToStart, with
 * selectedTabIndex as the shared state. prepareForSegue records the embedded screens that those
 * methods later reach.
 */
#include "shell/screens/LMStartBaseVC.h"

#include <utility>

#include "controls/BundleImages.h"
#include "platform/base/Log.h"
#include "platform/kit/SidePanelController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/LMRater.h"
#include "shell/MiniAppDelegate.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"
#include "shell/screens/LMHomeBaseVC.h"

namespace shell::screens {

namespace {

    constexpr double kTabBarHeight = 58;

    // The fallback serves twice: as the default passed to the lookup and again when the lookup
    // still yields no value.
    ui::DynamicColor tabColor(const char* name, gfx::Color fallback)
    {
        return NamedColors::resolve(name, ui::DynamicColor(fallback)).value_or(ui::DynamicColor(fallback));
    }

    // The icon must be added before the title, because viewDidLayoutSubviews finds them as
    // subviews 0 and 1. Both ignore touches, which leaves the tab itself as the view that is hit.
    Ref<ui::View> makeTab(const char* identifier, Ref<ui::ImageView>& icon, Ref<ui::Label>& title, const char* text)
    {
        auto tab = ui::View::create(gfx::Rect { 0, 0, 100, kTabBarHeight });
        tab->setAccessibilityIdentifier(identifier);
        icon = ui::ImageView::create(gfx::Rect { 0, 6, 26, 26 });
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        icon->setUserInteractionEnabled(false);
        title = ui::Label::create();
        title->setText(text);
        title->setFont(text::Font::systemFont(11, text::FontWeight::Medium));
        title->setTextAlignment(text::TextAlignment::Center);
        title->setUserInteractionEnabled(false);
        tab->addSubview(icon);
        tab->addSubview(title);
        return tab;
    }

} // namespace

LMStartBaseVC::LMStartBaseVC() = default;

LMStartBaseVC::~LMStartBaseVC()
{
    // The notification centre outlives this screen, so each registration made in viewDidLoad is
    // taken back here.
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
}

void LMStartBaseVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("startView");
    // No fill of its own: the pages and the tab bar cover it.
    setView(root);

    viewHome = ui::View::create(root->bounds());
    viewHome->setAccessibilityIdentifier("viewHome");
    viewProjects = ui::View::create(root->bounds());
    viewProjects->setAccessibilityIdentifier("viewProjects");
    root->addSubview(viewHome);
    root->addSubview(viewProjects);

    auto tabBar = ui::View::create(gfx::Rect { 0, 0, root->bounds().width(), kTabBarHeight });
    tabBar->setAccessibilityIdentifier("startTabBar");
    tabBar->setTag(1);
    ui::DynamicBackground::set(*tabBar, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    auto separator = ui::View::create(gfx::Rect { 0, 0, root->bounds().width(), 0.5 });
    ui::DynamicBackground::set(*separator, ui::DynamicColor::separator());
    separator->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    tabBar->addSubview(separator);
    viewTabHome = makeTab("viewTabHome", igvCreate, lblCreate, "Create");
    viewTabProjects = makeTab("viewTabProjects", igvProjects, lblProjects, "Projects");
    igvCreate->setAccessibilityIdentifier("igvCreate");
    igvProjects->setAccessibilityIdentifier("igvProjects");
    tabBar->addSubview(viewTabHome);
    tabBar->addSubview(viewTabProjects);
    root->addSubview(tabBar);
    m_tabBar = tabBar;

    // The gesture callbacks are held by views this screen owns; locking a weak reference on each
    // tap avoids a cycle and does nothing once the screen is gone.
    auto weakSelf = base::weakSelf(this);
    auto self = [weakSelf] { return weakSelf.lock(); };
    viewTabHome->addGestureRecognizer(ui::TapGestureRecognizer::create([self](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureRecognizerState::Ended)
            if (auto start = self())
                start->homeTabTapped();
    }));
    // Goes straight to selectTab, so tapping this tab while it is selected has no effect, unlike
    // the home tab, which then scrolls to the top.
    viewTabProjects->addGestureRecognizer(ui::TapGestureRecognizer::create([self](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureRecognizerState::Ended)
            if (auto start = self())
                start->selectTab(1);
    }));
}

void LMStartBaseVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    // On a 390 by 844 view the pages get 786 points of height and the bar starts at y 786. Each
    // tab is 195 wide, with its icon at x 84.5 and its title spanning y 36 to 52 of the bar's 58.
    double contentHeight = bounds.height() - kTabBarHeight;
    viewHome->setFrame({ 0, 0, bounds.width(), contentHeight });
    viewProjects->setFrame({ 0, 0, bounds.width(), contentHeight });
    if (m_tabBar) {
        m_tabBar->setFrame({ 0, contentHeight, bounds.width(), kTabBarHeight });
        double half = bounds.width() / 2;
        viewTabHome->setFrame({ 0, 0, half, kTabBarHeight });
        viewTabProjects->setFrame({ half, 0, half, kTabBarHeight });
        for (auto* tab : { viewTabHome.get(), viewTabProjects.get() }) {
            auto& subviews = tab->subviews();
            subviews[0]->setFrame({ (half - 26) / 2, 7, 26, 26 });
            subviews[1]->setFrame({ 0, 36, half, 16 });
        }
    }
    for (auto& child : children()) {
        // Asking an unloaded child for its view would load it just to size it. Loaded children
        // fill whatever view holds them, so this runs after the pages have their new frames.
        if (!child->isViewLoaded())
            continue;
        if (auto* superview = child->view().superview())
            child->view().setFrame(superview->bounds());
    }
}

void LMStartBaseVC::viewDidLoad()
{
    auto doubleTap = ui::TapGestureRecognizer::create([](ui::GestureRecognizer&) {});
    doubleTap->setNumberOfTapsRequired(2);
    viewTabHome->addGestureRecognizer(doubleTap);

    auto weakSelf = base::weakSelf(this);
    auto self = [weakSelf] { return weakSelf.lock(); };
    // The returned ids are kept for the destructor, and the callbacks hold the screen weakly, so
    // registering does not keep it alive.
    auto& center = base::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(showProjectsPageNotification, [self](const base::Notification&) {
        if (auto start = self())
            start->selectTab(1);
    }));
    m_observers.push_back(center.addObserver(gotoHomeScreenNotification, [self](const base::Notification&) {
        if (auto start = self())
            start->returnToStart();
    }));
    m_observers.push_back(center.addObserver(scrollToTopNotification, [self](const base::Notification&) {
        if (auto start = self())
            start->scrollHomeToTop();
    }));

    // The projects page: its own storyboard, inside a navigation controller of its own.
    if (auto storyboard = ui::Storyboard::named("Projects")) {
        if (auto projects = storyboard->instantiateViewController("LMProjectsContainerVC")) {
            auto navigation = base::makeRef<ui::NavigationController>(projects);
            navigation->setNavigationBarHidden(true);
            // The navigation controller becomes a child before its view is added, and is told of
            // its parent afterwards, as containment requires. prepareForSegue then links the page
            // back to this screen.
            addChild(navigation);
            navigation->view().setFrame(viewProjects->bounds());
            viewProjects->addSubview(navigation->viewRef());
            navigation->didMoveToParent(this);
            prepareForSegue("gotoProjects", navigation);
        }
    } else {
        base::log("LMStartBaseVC: the projects page is not available");
    }

    // selectedTabIndex starts at -1, so this first call gets past the check for an unchanged tab;
    // it paints both tabs and hides the projects page.
    selectTab(0);

    if (auto* delegate = dynamic_cast<MiniAppDelegate*>(ui::Application::shared().delegate()))
        delegate->checkNotificationPermission();
    // Just noted here, because an alert needs a screen that is already in a window; viewDidAppear
    // acts on it.
    m_ratingPromptDue = UsageDataManager::shared().ratingConditionsHaveBeenMet();
}

// For "gotoProjects" the destination is the navigation controller, and the page wanted is the
// first screen on its stack. If that is missing or is no LMProjectsPage, the weak reference is
// cleared and later scroll requests do nothing. Other identifiers are ignored.
void LMStartBaseVC::prepareForSegue(const std::string& identifier, const Ref<ui::ViewController>& destination)
{
    if (identifier == "gotoProjects") {
        projectsNavigation = destination;
        auto* navigation = dynamic_cast<ui::NavigationController*>(destination.get());
        ui::ViewController* first = navigation && !navigation->viewControllers().empty()
            ? navigation->viewControllers().front().get()
            : nullptr;
        if (auto* page = dynamic_cast<LMProjectsPage*>(first)) {
            myProjectsVC = first->weak_from_this();
            // shared_from_this needs this screen to be owned by a shared pointer already, so this
            // method must not be called from a constructor.
            page->setStartScreen(std::dynamic_pointer_cast<LMStartScreenHost>(shared_from_this()));
        } else {
            myProjectsVC.reset();
        }
    } else if (identifier == "gotoHome") {
        // Null when the destination is not an LMHomeBaseVC; scrollHomeToTop checks for that.
        homeBaseVC = std::dynamic_pointer_cast<LMHomeBaseVC>(destination);
    }
}

void LMStartBaseVC::viewWillAppear(bool)
{
    // Coming back to the projects tab shows its list from the top, while the home keeps its
    // position.
    if (selectedTabIndex == 1) {
        if (auto projects = myProjectsVC.lock())
            if (auto* page = dynamic_cast<LMProjectsPage*>(projects.get()))
                page->scrollProjectsToTop();
    }
    auto& appData = AppData::shared();
    // Asked on each appearance, whereas onboarding is offered on the first one alone. That flag is
    // cleared before the call, so an appearance during it cannot offer onboarding twice.
    appData.openPendingEditFile(this);
    if (isFirstLoad) {
        isFirstLoad = false;
        appData.showOnboardingIfNeeded(this);
    }
}

// The exchange clears the due flag before the check for a presented screen. A rating prompt
// blocked by onboarding is therefore dropped until this screen is loaded anew, not held for the
// next appearance.
void LMStartBaseVC::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (auto* delegate = dynamic_cast<MiniAppDelegate*>(ui::Application::shared().delegate()))
        delegate->startPageDidAppear();
    // Not over a screen something else (onboarding, another prompt) presented already.
    if (std::exchange(m_ratingPromptDue, false) && !outermostAncestor().presentedViewController())
        LMRater::shared().showRatingAlert(this, false);
}

// Takes 0 for the home and 1 for projects. Both pages are hidden first and the chosen one is shown
// again, so the two are not visible together; choosing the current tab returns early and neither
// repaints nor scrolls.
void LMStartBaseVC::selectTab(int index)
{
    if (index == selectedTabIndex)
        return;
    viewHome->setHidden(true);
    viewProjects->setHidden(true);
    auto gray = tabColor("home_tab_gray", gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93));
    auto blue = tabColor("home_tab_blue", gfx::Color::fromRGBA8(0x00, 0x7A, 0xFF));
    auto style = ui::InterfaceStyle::Light;
    // An icon is an image drawn in one fixed colour, so its colour is resolved here for the light
    // style, while the label receives the dynamic colour itself.
    auto paint = [&](ui::ImageView& icon, ui::Label& label, const char* symbol, const ui::DynamicColor& color) {
        icon.setImage(controls::symbolImage(symbol, 26, color.resolved(style)));
        label.setTextColor(color);
    };
    // Each icon drawn once, in its final colour: the launch draws no grey house only to replace it.
    paint(*igvCreate, *lblCreate, "house.fill", index == 0 ? blue : gray);
    paint(*igvProjects, *lblProjects, "folder.fill", index == 1 ? blue : gray);
    if (index == 1) {
        // Scrolls while the page is still hidden, so that it comes into view already at the top.
        if (auto projects = myProjectsVC.lock())
            if (auto* page = dynamic_cast<LMProjectsPage*>(projects.get()))
                page->scrollProjectsToTop();
        viewProjects->setHidden(false);
    } else if (index == 0) {
        viewHome->setHidden(false);
    }
    selectedTabIndex = index;
}

void LMStartBaseVC::homeTabTapped()
{
    // The first tap from the other tab switches pages and leaves the home's scroll position alone;
    // a tap while the home is showing scrolls it up.
    if (selectedTabIndex != 0)
        selectTab(0);
    else
        scrollHomeToTop();
}

void LMStartBaseVC::scrollHomeToTop()
{
    if (homeBaseVC)
        homeBaseVC->scrollToTop();
}

// Works on the navigation controller that holds this screen, not on the one inside the projects
// page. It pops pushed screens, closes a presented one and scrolls the home, but leaves the
// selected tab as it is.
void LMStartBaseVC::returnToStart()
{
    if (auto* navigation = navigationController()) {
        navigation->popToRootViewController(true);
        if (navigation->presentedViewController())
            navigation->dismiss(true);
    }
    scrollHomeToTop();
}

void LMStartBaseVC::toggleSideMenu()
{
    // The start screen sits inside a navigation controller, so the container is not its direct
    // parent. The search climbs until it meets the nearest side-panel container and does nothing
    // if there is none.
    for (auto* ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto* container = dynamic_cast<kit::SidePanelController*>(ancestor)) {
            container->toggleLeftPanel();
            return;
        }
    }
}

void MNStartVC::loadView()
{
    LMStartBaseVC::loadView();
    // The pages exist only once the base loadView has run, so these references are taken after it.
    viewHomeContainer = viewHome;
    viewProjectsContainer = viewProjects;
}

void MNStartVC::viewDidLoad()
{
    // Runs first so that the projects page and the tab state are in place before the home is
    // embedded. If the returns below are taken, homeBaseVC stays null and the home page stays
    // empty.
    LMStartBaseVC::viewDidLoad();
    // The edition decides which home scene is made: _Facette gets "MNEmojiHomeVC", the others
    // "MNHomeVC".
    const char* identifier
        = AppData::shared().appTarget == shell::LM_APP_TARGET::_Facette ? "MNEmojiHomeVC" : "MNHomeVC";
    auto storyboard = this->storyboard();
    if (!viewHomeContainer || !storyboard)
        return;
    auto home = storyboard->instantiateViewController(identifier);
    if (!home)
        return;
    addChild(home);
    home->view().setFrame(viewHomeContainer->bounds());
    home->view().setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    viewHomeContainer->addSubview(home->viewRef());
    home->didMoveToParent(this);
    // Stores the home for scrollHomeToTop; without this call a second tap on the home tab would do
    // nothing.
    prepareForSegue("gotoHome", home);
}

} // namespace shell::screens

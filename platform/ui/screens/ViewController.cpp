/*
 * Loads a screen's view on first use, keeps the links between parent and children, and moves each
 * screen through its appearance states. Containment and appearance meet in didBecomeVisibleChild
 * and removeFromParent, which make up the calls a child would miss when its view enters or leaves
 * the screen outside its parent's own transition. Overrides may drop or rearrange screens while
 * they run, so methods here hold extra references or iterate over copies. Screens taken out of a
 * parent are kept alive a little longer through a shared list that a posted task empties.
 */
#include "platform/ui/screens/ViewController.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/Assert.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/LeavingScreens.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/ScreenTransition.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewControllerPresentation.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace ui {

namespace {

    // The screens let go during the main loop's current task; the task posted to release them owns the list.
    std::weak_ptr<std::vector<Ref<ViewController>>>& leavingScreens()
    {
        static std::weak_ptr<std::vector<Ref<ViewController>>> leaving;
        return leaving;
    }

} // namespace

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Children and the presented screen may outlive this one through other references, so their
    // plain back pointers are cleared here.
    for (auto& child : m_children)
        child->m_parent = nullptr;
    if (m_presented)
        m_presented->m_presenting = nullptr;
}

View& ViewController::view()
{
    loadViewIfNeeded();
    return *m_view;
}

Ref<View> ViewController::viewRef()
{
    loadViewIfNeeded();
    return m_view;
}

void ViewController::loadViewIfNeeded()
{
    if (m_view)
        return;
    // An override may drop the last outside reference to this screen. shared_from_this needs the
    // screen to be held by a Ref already, so the view cannot be loaded from a constructor.
    Ref<ViewController> protect = shared_from_this();
    // The override must reach setView before it asks for view(), which would otherwise come back
    // here with no view and call loadView again.
    loadView();
    VANTOR_ASSERT(m_view);
    viewDidLoad();
}

void ViewController::setView(Ref<View> view)
{
    if (m_view == view)
        return;
    // The old view is unlinked first, so it stops naming this screen as its controller.
    if (m_view)
        m_view->setViewController({}, Ref<ViewController>());
    m_view = std::move(view);
    if (m_view)
        m_view->setViewController({}, shared_from_this());
}

void ViewController::loadView()
{
    setView(View::create(Screen::main().bounds()));
}

void ViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    if (auto* navigation = dynamic_cast<NavigationController*>(m_parent))
        navigation->childTitleDidChange({}, *this);
}

bool ViewController::handleKeyCommand(const KeyEvent& event)
{
    // A copy: a child that uses the key may change the containment.
    auto children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A child still appearing or disappearing is passed over; its keys are not used until it
        // has settled on screen.
        if ((*it)->m_appearanceState == AppearanceState::Appeared && (*it)->handleKeyCommand(event))
            return true;
    }
    return false;
}

bool ViewController::accessibilityPerformEscape()
{
    return escapeInView() || dismissOnEscape();
}

bool ViewController::escapeInView()
{
    if (m_view && Window::performEscapeIn(*m_view))
        return true;
    return Responder::accessibilityPerformEscape();
}

// The style tested is the one that was set, not a resolved one, so Automatic does not stop the
// dismissal. The m_beingDismissed test keeps a second Escape from starting another dismissal while
// one is running.
bool ViewController::dismissOnEscape()
{
    // A child goes with the screen that contains it, never on its own.
    if (m_parent || !presentingViewController() || m_modalInPresentation || m_beingDismissed
        || m_modalPresentationStyle == ModalPresentationStyle::FullScreen
        || m_modalPresentationStyle == ModalPresentationStyle::CurrentContext)
        return false;
    dismiss(true);
    return true;
}

void ViewController::addChild(Ref<ViewController> child)
{
    if (!child || child.get() == this || child->m_parent == this)
        return;
    Ref<ViewController> protect = child;
    if (child->m_parent)
        child->removeFromParent();
    // Called before the link is set, so an override does not yet see the new parent through
    // parent().
    child->willMoveToParent(this);
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void ViewController::removeFromParent()
{
    ViewController* parent = m_parent;
    if (!parent)
        return;
    // The parent's list may hold the last reference, and the erase below would then destroy this
    // screen in the middle of the method.
    Ref<ViewController> protect = shared_from_this();
    std::erase_if(parent->m_children, [&](const Ref<ViewController>& child) { return child.get() == this; });
    m_parent = nullptr;
    // A child whose view left the screen with it disappears.
    if (m_appearanceState != AppearanceState::Disappeared && !window()) {
        // If the screen was already disappearing, the begin call does nothing and the end call
        // completes it. A view still in the window gets neither, so a container takes the view out
        // before removing the child.
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    didMoveToParent(nullptr);
    keepUntilTaskEnds(std::move(protect));
}

void ViewController::attachChild(Ref<ViewController> child, size_t index)
{
    if (!child || child->m_parent == this)
        return;
    if (child->m_parent)
        child->m_parent->detachChild(*child);
    child->m_parent = this;
    // The index is clamped to the end: index 5 with two children inserts at 2.
    m_children.insert(m_children.begin() + long(std::min(index, m_children.size())), std::move(child));
}

void ViewController::detachChild(ViewController& child)
{
    if (child.m_parent != this)
        return;
    Ref<ViewController> protect = child.shared_from_this();
    std::erase_if(m_children, [&](const Ref<ViewController>& candidate) { return candidate.get() == &child; });
    child.m_parent = nullptr;
    keepUntilTaskEnds(std::move(protect));
}

void ViewController::didMoveToParent(ViewController* parent)
{
    if (parent)
        didBecomeVisibleChild();
}

void ViewController::didBecomeVisibleChild()
{
    ViewController* parent = m_parent;
    // The parent's view must be loaded and contain this one; a child whose view is not placed yet
    // stays Disappeared.
    if (!parent || !m_view || !parent->m_view || !m_view->isDescendantOf(*parent->m_view))
        return;
    if (m_appearanceState != AppearanceState::Disappeared)
        return;
    auto parentState = parent->m_appearanceState;
    if (parentState != AppearanceState::Appeared && parentState != AppearanceState::Appearing)
        return;
    // Under an Appearing parent just the first half runs, and the parent's own
    // endAppearanceTransition completes it by forwarding. An Appeared parent has no such call
    // coming, so both halves run at once.
    beginAppearanceTransition(true, false);
    if (parentState == AppearanceState::Appeared)
        endAppearanceTransition();
}

// Code further up the stack may still be running in a screen that was just removed, so its release
// is put off to a later task. Without a main loop current on this thread nothing is kept, and the
// reference goes when the caller's does.
void keepUntilTaskEnds(Ref<ViewController> controller)
{
    if (!controller)
        return;
    auto leaving = leavingScreens().lock();
    if (!leaving) {
        auto* loop = base::RunLoop::main();
        if (!loop || !loop->isCurrent())
            return;
        leaving = std::make_shared<std::vector<Ref<ViewController>>>();
        leavingScreens() = leaving;
        // The first screen let go posts the task and later ones join its list: three removals
        // before it runs make one post and three entries, released together.
        loop->post([leaving] {
            // Screens let go by those going now wait for the task after this one.
            leavingScreens().reset();
            leaving->clear();
        });
    }
    leaving->push_back(std::move(controller));
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller asking for its own gets an outer one or
    // null.
    for (ViewController* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (auto* navigation = dynamic_cast<NavigationController*>(ancestor))
            return navigation;
    }
    return nullptr;
}

std::optional<Storyboard> ViewController::storyboard() const
{
    if (m_storyboardName.empty())
        return std::nullopt;
    return Storyboard::named(m_storyboardName);
}

std::vector<ViewController*> ViewController::childrenForAppearanceForwarding() const
{
    std::vector<ViewController*> result;
    if (!m_view)
        return result;
    for (auto& child : m_children) {
        // Reads m_view directly, so asking does not load a child's view.
        if (child->m_view && child->m_view->isDescendantOf(*m_view))
            result.push_back(child.get());
    }
    return result;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // A repeated call in the same direction is ignored, but a reversal is let through: a screen
    // that is Appearing and told to disappear goes to Disappearing, and then hears
    // viewDidDisappear without having heard viewDidAppear.
    if (isAppearing
        && (m_appearanceState == AppearanceState::Appearing || m_appearanceState == AppearanceState::Appeared))
        return;
    if (!isAppearing
        && (m_appearanceState == AppearanceState::Disappearing || m_appearanceState == AppearanceState::Disappeared))
        return;
    Ref<ViewController> protect = shared_from_this();
    // Loading comes before the state change, so viewDidLoad runs ahead of viewWillAppear and still
    // sees the old state.
    loadViewIfNeeded();
    m_appearanceAnimated = animated;
    m_appearanceState = isAppearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    if (isAppearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    // The children are gathered after the override ran, so one added there is included; if it has
    // already begun appearing, the guard above makes this call do nothing.
    for (auto* child : childrenForAppearanceForwarding())
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    Ref<ViewController> protect = shared_from_this();
    if (m_appearanceState == AppearanceState::Appearing) {
        // The state is settled before the override, so a child placed during viewDidAppear gets
        // both appearance halves at once and the forwarding below then passes it by.
        m_appearanceState = AppearanceState::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearanceState == AppearanceState::Disappearing) {
        m_appearanceState = AppearanceState::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (auto* child : childrenForAppearanceForwarding())
        child->endAppearanceTransition();
}

Window* ViewController::window() const
{
    if (!m_view)
        return nullptr;
    return dynamic_cast<Window*>(&m_view->rootView());
}

Responder* ViewController::nextResponder() const
{
    if (m_presenting)
        return m_presenting;
    if (m_view)
        return m_view->superview();
    return nullptr;
}

void ViewController::propagateInterfaceStyleChange(InterfaceStyle previous)
{
    Ref<ViewController> protect = shared_from_this();
    // A view out of the window (a screen covered in a navigation stack) missed the window's pass over its
    // tree. Only the top of such a tree is refreshed: the views of child screens inside it are part of it.
    if (m_view && !m_view->superview() && !dynamic_cast<Window*>(m_view.get()))
        Window::refreshViewsForInterfaceStyleChange(*m_view, previous);
    traitCollectionDidChange(previous);
    // Copied after the override, which may have changed the children, and held so that a child's
    // own handler can remove screens during the loop.
    auto children = m_children;
    for (auto& child : children)
        child->propagateInterfaceStyleChange(previous);
    if (auto presented = m_presented)
        presented->propagateInterfaceStyleChange(previous);
}

void ViewController::finishRunningTransition()
{
    // Moved out first, so code run by finishNow that asks again, or stores a new transition, does
    // not meet the old one.
    if (auto transition = std::move(m_transition))
        transition->finishNow();
}

void ViewController::setRunningTransition(Ref<ScreenTransition> transition)
{
    // A transition that ended before it was handed over is not kept, as there is nothing left to
    // finish.
    if (transition && transition->isFinished())
        transition = nullptr;
    m_transition = std::move(transition);
}

void ViewController::setModalPresentationStyle(ModalPresentationStyle style)
{
    m_modalPresentationStyle = style;
    if (style == ModalPresentationStyle::Popover) {
        // Setting Popover again keeps the existing controller and what was configured on it.
        // Switching to another style discards it, so coming back to Popover starts with a new one.
        if (!m_popover)
            m_popover = base::makeRef<PopoverPresentationController>();
    } else {
        m_popover = nullptr;
    }
}

} // namespace ui

/*
 * Keeps a stack of child screens and shows the top one under a bar. Pushing, popping and replacing
 * the stack finish the running transition, change the child list at once and then hand over to
 * showTop, which swaps the views, sends the appearance and move callbacks and refreshes the bar.
 * Before the view is loaded showTop sends just the move callbacks, and loadView later puts the top
 * screen in place. The bar's back button and the edge swipe both end in popViewController.
 */
#include "platform/ui/screens/NavigationController.h"

#include <algorithm>

#include "platform/base/MemoryArenas.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/screens/ControllerLaidOutView.h"
#include "platform/ui/screens/NavigationBar.h"
#include "platform/ui/screens/ScreenTransition.h"
#include "platform/ui/window/Screen.h"

namespace ui {

namespace {

    // How far the screen underneath sits to the left while the top one slides over it.
    constexpr double kParallaxFraction = 0.3;
    // A swipe that ends past this share of the width, or faster than this, pops.
    constexpr double kPopDistanceFraction = 0.3;
    constexpr double kPopVelocity = 600;

} // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(Ref<ViewController> root)
{
    if (root)
        attachChild(std::move(root), 0);
}

NavigationController::~NavigationController()
{
    // The recognizer is reference counted and may outlive this object, while its delegate is a
    // plain pointer to it.
    if (m_popRecognizer)
        m_popRecognizer->setDelegate(nullptr);
}

void NavigationController::loadView()
{
    auto view = base::makeRef<ControllerLaidOutView<NavigationController, &NavigationController::layoutContent>>(
        Screen::main().bounds(), weak_from_this());
    m_contentView = View::create(view->bounds());
    // Clipping keeps screens that are sliding in or out from drawing outside the content area.
    m_contentView->setClipsToBounds(true);
    view->addSubview(m_contentView);
    m_navigationBar = base::makeRef<NavigationBar>(gfx::Rect(0, 0, view->bounds().width(), NavigationBar::kHeight));
    m_navigationBar->setHidden(m_navigationBarHidden);
    // The bar and the recognizer belong to this controller's own view, so a strong reference in
    // their closures would form a cycle and keep the controller alive.
    auto weakSelf = base::weakSelf(this);
    m_navigationBar->setBackAction([weakSelf] {
        if (auto self = weakSelf.lock())
            static_cast<NavigationController&>(*self).popViewController(true);
    });
    view->addSubview(m_navigationBar);
    m_popRecognizer = PanGestureRecognizer::create([weakSelf](GestureRecognizer&) {
        if (auto self = weakSelf.lock())
            static_cast<NavigationController&>(*self).handleEdgeSwipe();
    });
    m_popRecognizer->setMaximumNumberOfTouches(1);
    m_popRecognizer->setDelegate(this);
    view->addGestureRecognizer(m_popRecognizer);
    // This has to come before contentFrame, which reads the bounds of the loaded view without a
    // null check.
    setView(view);
    if (auto* top = topViewController()) {
        top->view().setFrame(contentFrame());
        m_contentView->addSubview(top->viewRef());
    }
    updateBar();
}

// Needs a loaded view. In a view 844 high the content starts at 44 and is 800 high; with the bar
// hidden it takes all 844.
gfx::Rect NavigationController::contentFrame() const
{
    gfx::Rect bounds = viewIfLoaded()->bounds();
    if (m_navigationBarHidden)
        return { 0, 0, bounds.width(), bounds.height() };
    return { 0, NavigationBar::kHeight, bounds.width(), std::max(0.0, bounds.height() - NavigationBar::kHeight) };
}

void NavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    gfx::Rect bounds = view().bounds();
    m_navigationBar->setFrame({ 0, 0, bounds.width(), NavigationBar::kHeight });
    m_contentView->setFrame(contentFrame());
    gfx::Rect inside { 0, 0, m_contentView->bounds().width(), m_contentView->bounds().height() };
    // The top screen's view is resized only while it sits in the content view, and the loaded
    // check avoids loading it just for layout.
    if (auto* top = topViewController(); top && top->isViewLoaded() && top->view().superview() == m_contentView.get())
        top->view().setFrame(inside);
}

NavigationBar& NavigationController::navigationBar()
{
    loadViewIfNeeded();
    return *m_navigationBar;
}

PanGestureRecognizer* NavigationController::interactivePopGestureRecognizer()
{
    loadViewIfNeeded();
    return m_popRecognizer.get();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // The flag is kept even before the view exists; loadView applies it to the new bar.
    m_navigationBarHidden = hidden;
    if (!isViewLoaded())
        return;
    m_navigationBar->setHidden(hidden);
    view().setNeedsLayout();
    view().layoutIfNeeded();
}

ViewController* NavigationController::topViewController() const
{
    auto& stack = children();
    return stack.empty() ? nullptr : stack.back().get();
}

// What the top screen presents wins over what this controller presents itself; with neither, the
// top screen is the answer, or null for an empty stack.
ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    if (presentedViewController())
        return presentedViewController();
    return top;
}

// Names the top screen only once its view is in the content view, so a screen that is not yet
// shown, or a covered one, is left out.
std::vector<ViewController*> NavigationController::childrenForAppearanceForwarding() const
{
    auto* top = topViewController();
    if (!top || !top->isViewLoaded() || !m_contentView || top->view().superview() != m_contentView.get())
        return {};
    return { top };
}

void NavigationController::pushViewController(Ref<ViewController> controller, bool animated)
{
    // A null screen, or one already in this stack, is ignored.
    if (!controller || controller->parent() == this)
        return;
    // The earlier move ends before the stack changes, because its completion compares its old
    // screen with the current top.
    finishRunningTransition();
    // Must be read before attachChild, after which the top is already the new screen.
    Ref<ViewController> oldTop = topViewController() ? topViewController()->shared_from_this() : nullptr;
    controller->willMoveToParent(this);
    attachChild(controller, children().size());
    showTop(oldTop, {}, { controller }, animated, true);
}

Ref<ViewController> NavigationController::popViewController(bool animated)
{
    if (children().size() < 2)
        return nullptr;
    // The target is the screen just below the top, so the list that comes back holds the old top
    // alone.
    auto popped = popToViewController(*children()[children().size() - 2], animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<Ref<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (children().empty())
        return {};
    return popToViewController(*children().front(), animated);
}

std::vector<Ref<ViewController>> NavigationController::popToViewController(ViewController& target, bool animated)
{
    auto& stack = children();
    auto it = std::find_if(stack.begin(), stack.end(), [&](auto& candidate) { return candidate.get() == &target; });
    // A target that is not in the stack, or is already on top, leaves nothing to pop.
    if (it == stack.end() || it + 1 == stack.end())
        return {};
    finishRunningTransition();
    // These references keep the popped screens alive after detachChild, both for showTop and for
    // the caller.
    std::vector<Ref<ViewController>> popped(it + 1, stack.end());
    Ref<ViewController> oldTop = popped.back();
    for (auto& controller : popped) {
        controller->willMoveToParent(nullptr);
        detachChild(*controller);
    }
    showTop(oldTop, popped, {}, animated, false);
    return popped;
}

// Sorts the screens into those leaving, those arriving and those kept, then rebuilds the child
// list in the order given. From A, B, C to A, C, D, B leaves and D arrives; A and C are kept and
// get no move callbacks from this method. Null entries are skipped.
void NavigationController::setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated)
{
    finishRunningTransition();
    Ref<ViewController> oldTop = topViewController() ? topViewController()->shared_from_this() : nullptr;
    std::vector<Ref<ViewController>> leaving;
    for (auto& current : children()) {
        if (std::find(controllers.begin(), controllers.end(), current) == controllers.end())
            leaving.push_back(current);
    }
    std::vector<Ref<ViewController>> arriving;
    for (auto& controller : controllers) {
        if (controller && controller->parent() != this)
            arriving.push_back(controller);
    }
    for (auto& controller : leaving) {
        controller->willMoveToParent(nullptr);
        detachChild(*controller);
    }
    for (auto& controller : arriving)
        controller->willMoveToParent(this);
    // The new order, with every screen attached.
    for (auto& controller : controllers) {
        // Kept screens are detached too, since appending them again is what puts them in the new
        // order.
        if (controller)
            detachChild(*controller);
    }
    for (auto& controller : controllers) {
        if (controller)
            attachChild(controller, children().size());
    }
    // A new top slides in as on a push; an older one comes back as on a pop.
    Ref<ViewController> newTop = children().empty() ? nullptr : children().back();
    // With A, B, C replaced by A, B the new top B is not among the arrivals, so it comes back as
    // on a pop. An empty old stack counts as forward.
    bool forward = !oldTop || std::find(arriving.begin(), arriving.end(), newTop) != arriving.end();
    showTop(oldTop, leaving, arriving, animated, forward);
}

// Expects the child list to be changed already: the new top is read from it, while the old top has
// to be passed in. The appearance calls begin here and end in the transition's completion,
// followed by the move callbacks and last the delegate's did-show.
void NavigationController::showTop(Ref<ViewController> oldTop, std::vector<Ref<ViewController>> leaving,
    std::vector<Ref<ViewController>> arriving, bool animated, bool forward)
{
    // The callbacks below run outside code that may drop the last other reference to this
    // controller.
    Ref<ViewController> protect = shared_from_this();
    Ref<ViewController> newTop = topViewController() ? topViewController()->shared_from_this() : nullptr;
    auto finishMoves = [leaving, arriving, this] {
        for (auto& controller : leaving)
            controller->didMoveToParent(nullptr);
        for (auto& controller : arriving) {
            // An arriving screen that has left this stack by the time the move ends is not told
            // that it joined.
            if (controller->parent() == this)
                controller->didMoveToParent(this);
        }
    };
    // With the same top there is nothing to slide, but the screens below may have changed, so the
    // back button's title is refreshed.
    if (!isViewLoaded() || oldTop == newTop) {
        if (isViewLoaded() && oldTop == newTop)
            updateBar();
        finishMoves();
        return;
    }
    // While this controller is off screen its screens get no appearance calls from here, and the
    // views swap without animation.
    bool visible = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    if (!visible || !window())
        animated = false;
    if (m_delegate && newTop)
        m_delegate->navigationControllerWillShow(*this, *newTop, animated);

    // The old view counts only if it is really in the content view; otherwise there is nothing to
    // slide out or remove.
    Ref<View> oldView = oldTop && oldTop->isViewLoaded() && oldTop->view().superview() == m_contentView.get()
        ? oldTop->viewRef()
        : nullptr;
    // The incoming screen loads before the outgoing one hears anything.
    Ref<View> newView = newTop ? newTop->viewRef() : nullptr;
    if (visible && oldView)
        oldTop->beginAppearanceTransition(false, animated);
    gfx::Rect inside { 0, 0, m_contentView->bounds().width(), m_contentView->bounds().height() };
    if (newTop) {
        // Keeps the starting state from being animated when the caller is itself inside an
        // animation. The transform is cleared before the frame is set, as a leftover one would
        // distort the result.
        View::performWithoutAnimation([&] {
            newView->setTransform({});
            newView->setFrame(inside);
            newView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        });
        // On a pop the returning screen goes underneath, so that the old one slides off and
        // uncovers it; on a push the new one goes on top.
        if (oldView && !forward)
            m_contentView->insertSubviewBelow(newView, *oldView);
        else
            m_contentView->addSubview(newView);
        if (visible)
            newTop->beginAppearanceTransition(true, animated);
        newView->layoutIfNeeded();
    }
    updateBar();
    // The arriving screen may have resized this controller's view as it was told it appears.
    inside = { 0, 0, m_contentView->bounds().width(), m_contentView->bounds().height() };
    double width = inside.width();

    if (animated) {
        // In a width of 390 a pushed screen starts at x 390 while the old one moves to -117; on a
        // pop the returning screen starts at -117 and the old one leaves to 390.
        View::performWithoutAnimation([&] {
            if (newView)
                newView->setFrame(inside.offsetBy(forward ? width : -width * kParallaxFraction, 0));
        });
    }
    auto weakSelf = base::weakSelf(this);
    // The first closure refers to locals of this call and so must not be kept beyond it; the
    // completion holds copies because it may run after showTop has returned.
    auto transition = ScreenTransition::run(
        animated, ScreenTransition::kDuration,
        [&] {
            if (newView)
                newView->setFrame(inside);
            if (oldView)
                oldView->setFrame(inside.offsetBy(forward ? -width * kParallaxFraction : width, 0));
        },
        [weakSelf, oldTop, newTop, oldView, visible, animated, finishMoves] {
            auto self = weakSelf.lock();
            if (oldView) {
                // The old screen may be on top again by now, in which case its view has to stay.
                if (!self || oldTop.get() != self->topViewController())
                    oldView->removeFromSuperview();
                // Undoes the slide's offset, so the view is back at the origin for its next use.
                View::performWithoutAnimation([&] { oldView->setFrame({ { 0, 0 }, oldView->bounds().size }); });
            }
            if (visible && oldView)
                oldTop->endAppearanceTransition();
            // Skipped while this controller is still appearing itself, as the screen must not be
            // told it has appeared before its container has.
            if (visible && newTop && self && self->appearanceState() == AppearanceState::Appeared)
                newTop->endAppearanceTransition();
            finishMoves();
            // The screen left let its pictures go: what they held goes back now, not under the next one.
            base::returnNotedFreedMemory();
            if (self && self->m_delegate && newTop)
                self->m_delegate->navigationControllerDidShow(*self, *newTop, animated);
        });
    setRunningTransition(std::move(transition));
}

// Does nothing until loadView has made the bar. With Home below Detail the title is Detail and the
// back button says Home; a lone root gets no back button.
void NavigationController::updateBar()
{
    if (!m_navigationBar)
        return;
    auto& stack = children();
    m_navigationBar->setTitle(stack.empty() ? std::string() : stack.back()->title());
    if (stack.size() >= 2) {
        const std::string& previous = stack[stack.size() - 2]->title();
        m_navigationBar->setBackButton(previous.empty() ? std::string("Back") : previous);
    } else {
        m_navigationBar->setBackButton(std::nullopt);
    }
}

void NavigationController::childTitleDidChange(base::PassKey<ViewController>, ViewController&)
{
    // Any child may report a change, and both the top title and the one below it show in the bar,
    // so the whole bar is refreshed.
    updateBar();
}

bool NavigationController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_popRecognizer.get() || children().size() < 2 || !isViewLoaded())
        return false;
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    // The pan has already moved when this is asked, so the starting point is worked back: a finger
    // at x 40 after moving 18 began at 22, inside the 24 wide edge. The movement must also be to
    // the right.
    gfx::Point start = pan.location(&view()) - pan.translation(&view());
    return start.x <= kEdgeSwipeWidth && pan.translation(&view()).x > 0;
}

void NavigationController::handleEdgeSwipe()
{
    auto* pan = m_popRecognizer.get();
    // Nothing follows the finger during the swipe; the decision is made once, when it ends.
    if (!pan || pan->state() != GestureRecognizerState::Ended)
        return;
    double width = view().bounds().width();
    // At a width of 390 the swipe must cover more than 117, unless it is fast enough. The speed is
    // signed, so a quick flick back to the left does not count.
    if (pan->translation(&view()).x > width * kPopDistanceFraction || pan->velocity(&view()).x > kPopVelocity)
        popViewController(true);
}

} // namespace ui

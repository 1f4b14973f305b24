/*
 * Shows one view controller over another and takes it away again, whether it fills the screen,
 * covers one context or floats as a dialog, alert or popover. present picks the presenting context
 * and checks that it can show, then presentNow resolves the style, fills a Presentation record
 * kept on the presented screen, adds the views and runs a ScreenTransition. dismiss finds the
 * presenter, and its dismissPresented undoes all this. m_presented and m_presenting link the two
 * screens from the start of a presentation until the end block of its dismissal. Both directions
 * finish a running transition first, because views, appearance calls and links are settled in its
 * end block.
 */
#include "platform/ui/screens/ViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/base/Log.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/LeavingScreens.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/ScreenTransition.h"
#include "platform/ui/screens/ViewControllerPresentation.h"
#include "platform/ui/screens/ViewControllerTransitioning.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace ui {

namespace {

    using Placement = PopoverPresentationController::Placement;

    // Decided by run-time type, so a class derived from AlertController counts as an alert too.
    bool isAlert(const ViewController& controller)
    {
        return dynamic_cast<const AlertController*>(&controller) != nullptr;
    }

    // A presented screen times its own coming and going when it is a transitioning delegate.
    ViewControllerTransitioningDelegate* transitioningDelegate(ViewController& presented)
    {
        return dynamic_cast<ViewControllerTransitioningDelegate*>(&presented);
    }

    // These styles look for a defined presentation context, and cover the presenter's own frame
    // instead of the window.
    bool isContextStyle(ModalPresentationStyle style)
    {
        return style == ModalPresentationStyle::CurrentContext || style == ModalPresentationStyle::OverCurrentContext;
    }

    // A screen shown over another that stays in view behind it: a dialog or an alert.
    bool isDialogStyle(ModalPresentationStyle style)
    {
        // Neither style removes the presenter's view. Popovers are not counted here, so presentNow
        // does not move the focus for them.
        return style == ModalPresentationStyle::OverFullScreen || style == ModalPresentationStyle::OverCurrentContext;
    }

    // What lies behind a popover's content: its edge in the popover's colour with a shadow, and the arrow.
    Ref<View> makePopoverChrome(const DynamicColor& color)
    {
        auto chrome = View::create();
        chrome->setAccessibilityIdentifier("popoverChrome");
        // Takes no touches itself: it lies over the dimming view, which handles taps outside the
        // content.
        chrome->setUserInteractionEnabled(false);
        DynamicBackground::set(*chrome, color);
        chrome->layer().setCornerRadius(PopoverPresentationController::kCornerRadius);
        chrome->layer().setShadowColor(gfx::Color::black());
        chrome->layer().setShadowOpacity(0.2);
        chrome->layer().setShadowRadius(16);
        chrome->layer().setShadowOffset({ 0, 4 });
        auto arrow = View::create();
        arrow->setAccessibilityIdentifier("popoverArrow");
        DynamicBackground::set(*arrow, color);
        // Has to stay the first subview, because placeChrome finds the arrow with
        // subviews().front().
        chrome->addSubview(arrow);
        return chrome;
    }

    // Serves both new chrome and chrome being moved. Without an arrow direction the arrow is just
    // hidden and keeps its old geometry until a later placement needs it.
    void placeChrome(View& chrome, const Placement& placement)
    {
        chrome.setFrame(placement.frame);
        View& arrow = *chrome.subviews().front();
        arrow.setHidden(!placement.arrow);
        if (!placement.arrow)
            return;
        // A square turned by 45 degrees, centred on the popover's edge: the half outside is the arrow.
        const double depth = PopoverPresentationController::kArrowDepth;
        // From window coordinates to the chrome's own: a tip at x = 150 on a frame that starts at
        // x = 50 becomes 100.
        gfx::Point tip { placement.arrowTip.x - placement.frame.minX(), placement.arrowTip.y - placement.frame.minY() };
        gfx::Point centre = tip;
        // The centre lies one depth from the tip towards the content. For an arrow pointing up the
        // content is below, so y grows.
        switch (*placement.arrow) {
        case PopoverArrowDirection::Up:
            centre.y += depth;
            break;
        case PopoverArrowDirection::Down:
            centre.y -= depth;
            break;
        case PopoverArrowDirection::Left:
            centre.x += depth;
            break;
        default:
            centre.x -= depth;
            break;
        }
        // The diagonal of this square is twice the depth, so once turned its corner reaches
        // exactly from the centre to the tip. With a depth of 10 the side is about 14.14 and half
        // the diagonal is 10.
        double side = depth * std::numbers::sqrt2;
        arrow.setTransform({});
        arrow.setBounds({ 0, 0, side, side });
        arrow.setCenter(centre);
        arrow.setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 4));
    }

    // Works in window coordinates, which is also where the popover's views are added. The popover
    // must have a source view by now.
    Placement popoverPlacement(ViewController& presented, PopoverPresentationController& popover, Window& window)
    {
        View* source = popover.sourceView();
        // Without a rectangle of its own the popover points at the whole source view.
        gfx::Rect sourceRect = popover.sourceRect().value_or(source->bounds());
        gfx::Size size = presented.preferredContentSize();
        // One missing dimension replaces both: a preferred size of 300 by 0 gives the default
        // size, not a width of 300.
        if (size.width <= 0 || size.height <= 0)
            size = PopoverPresentationController::kDefaultContentSize;
        return PopoverPresentationController::placementInWindow(source->convertRectToView(sourceRect, &window), size,
            window.bounds().size, popover.permittedArrowDirections());
    }

} // namespace

void ViewController::setPreferredContentSize(gfx::Size size)
{
    m_preferredContentSize = size;
    // A popover on screen follows the new size at once; otherwise this does nothing and the size
    // is read when the popover is placed.
    placePopover();
}

// Checks the resolved style in the record, not the requested one, so a popover that was adapted to
// a full screen keeps its frame.
void ViewController::placePopover()
{
    if (!m_presentation || m_presentation->style != ModalPresentationStyle::Popover || !m_popover
        || !m_presentation->chromeView)
        return;
    auto window = m_presentation->window.lock();
    if (!window || !m_popover->sourceView())
        return;
    auto placement = popoverPlacement(*this, *m_popover, *window);
    // Chrome and content take their frames from the same placement in one step, so the edge stays
    // aligned with the content.
    View::performWithoutAnimation([&] {
        placeChrome(*m_presentation->chromeView, placement);
        m_view->setFrame(placement.frame);
    });
}

// The link sits on the screen that was presented, so a child inside a container finds its
// presenter by climbing its parents. The nearest link wins.
ViewController* ViewController::presentingViewController() const
{
    for (const ViewController* controller = this; controller; controller = controller->m_parent) {
        if (controller->m_presenting)
            return controller->m_presenting;
    }
    return nullptr;
}

// The search for a context style starts at this screen itself. If no ancestor defines a context,
// the outermost ancestor presents, as it does for the other styles.
ViewController& ViewController::presentationContext(ModalPresentationStyle style) const
{
    auto* self = const_cast<ViewController*>(this);
    if (isContextStyle(style)) {
        for (ViewController* controller = self; controller; controller = controller->m_parent) {
            if (controller->m_definesPresentationContext)
                return *controller;
        }
    }
    return outermostAncestor();
}

ViewController& ViewController::outermostAncestor() const
{
    auto* outermost = const_cast<ViewController*>(this);
    while (outermost->m_parent)
        outermost = outermost->m_parent;
    return *outermost;
}

// Turns the requested style into one that can be shown; None never comes out. Only a popover
// depends on the device and its delegate.
ModalPresentationStyle ViewController::resolvedStyle(ViewController& presented) const
{
    ModalPresentationStyle style = presented.m_modalPresentationStyle;
    if (style == ModalPresentationStyle::None)
        return ModalPresentationStyle::FullScreen;
    if (style != ModalPresentationStyle::Popover)
        return style;
    auto* popover = presented.m_popover.get();
    // On a phone a popover becomes full screen unless its delegate answers otherwise. An answer of
    // FormSheet, for example, is used as it is, while an answer of Popover gives full screen.
    if (Screen::main().idiom() == UserInterfaceIdiom::Phone) {
        std::optional<ModalPresentationStyle> adapted;
        if (popover && popover->delegate())
            adapted = popover->delegate()->adaptivePresentationStyle(*popover);
        if (!adapted)
            return ModalPresentationStyle::FullScreen;
        // From the delegate, None means "do not adapt", unlike the None above, which is a missing
        // style.
        if (*adapted == ModalPresentationStyle::None)
            return ModalPresentationStyle::Popover;
        return *adapted == ModalPresentationStyle::Popover ? ModalPresentationStyle::FullScreen : *adapted;
    }
    // Without a source there is nothing to anchor to: shown like a sheet instead.
    if (!popover || !popover->sourceView())
        return ModalPresentationStyle::FormSheet;
    return ModalPresentationStyle::Popover;
}

// A request is ignored, put off, queued as an alert, refused with a log line or handed to
// presentNow. When it is ignored or refused, the completion is not called.
void ViewController::present(Ref<ViewController> controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller.get() == this)
        return;
    if (controller->m_beingDismissed) {
        // Asked for again while its last showing is still going away (a quick tap after Done): it shows once
        // that has ended, instead of the ask being lost.
        WeakRef<ViewController> weakSelf = shared_from_this();
        // Weak because the callback is stored on this very controller: a strong reference would be
        // a cycle. If either screen is gone by then, the request and its completion are dropped.
        WeakRef<ViewController> weakController = controller;
        controller->m_afterDismissal.push_back(
            [weakSelf, weakController, animated, completion = std::move(completion)]() mutable {
                auto self = weakSelf.lock();
                auto shown = weakController.lock();
                if (self && shown)
                    self->present(std::move(shown), animated, std::move(completion));
            });
        return;
    }
    if (controller->m_parent || controller->m_presenting) {
        base::log("ViewController: cannot present a screen that is already shown");
        return;
    }
    // Chosen by the requested style, before popovers are adapted, so a popover is presented by the
    // outermost ancestor whatever it turns into.
    ViewController& context = presentationContext(controller->m_modalPresentationStyle);
    Window* window = context.window();
    if (!window) {
        base::log("ViewController: cannot present from a screen whose view is not in a window");
        return;
    }
    // Tested before the check for an occupied context, since an alert behind another alert waits
    // for its turn instead of being refused.
    if (isAlert(*controller) && window->isShowingAlert()) {
        // An alert asked for by the alert on screen goes to the screen under it, which outlives that alert.
        ViewController* presenter = this;
        // If screen S shows alert A, and A asks for alert B, the climb goes from A to S. It also
        // stops at an alert that has no presenter.
        while (isAlert(*presenter) && presenter->presentingViewController())
            presenter = presenter->presentingViewController();
        window->enqueueAlert({}, presenter->shared_from_this(), std::move(controller), animated, std::move(completion));
        return;
    }
    if (context.m_presented) {
        base::log("ViewController: cannot present on a screen that already presents one");
        return;
    }
    context.presentNow(std::move(controller), animated, std::move(completion));
}

// Runs on the context, which must be in a window. The order matters: links first, then frames,
// appearance calls and views, then the start state, and last the animation.
void ViewController::presentNow(Ref<ViewController> presented, bool animated, std::function<void()> completion)
{
    // Callbacks run from here may drop the last outside reference to this screen.
    Ref<ViewController> protect = shared_from_this();
    Window* window = this->window();
    finishRunningTransition();

    auto record = std::make_unique<Presentation>();
    record->style = resolvedStyle(*presented);
    record->transition = presented->m_modalTransitionStyle;
    // Goes by the resolved style, so a popover adapted to full screen takes the presenter's view
    // away as well.
    record->removesPresenterView = record->style == ModalPresentationStyle::FullScreen
        || record->style == ModalPresentationStyle::CurrentContext;
    record->window = std::static_pointer_cast<Window>(window->shared_from_this());
    // A popover fades in place, whatever transition style the screen asked for.
    if (record->style == ModalPresentationStyle::Popover)
        record->transition = ModalTransitionStyle::CrossDissolve;
    // Linked before any appearance call or layout, so code called from there already sees the
    // presentation and a second one on this context is refused.
    m_presented = presented;
    presented->m_presenting = this;
    presented->m_beingPresented = true;
    // Paired with alertDidDisappear at the end of the dismissal, after which waiting alerts get
    // their turn.
    if (isAlert(*presented))
        window->alertDidAppear({});

    Ref<View> presentedView = presented->viewRef();
    Ref<View> container = window->shared_from_this();
    gfx::Rect frame = window->bounds();
    // The screen then covers just the presenter's area: a presenter framed at (0, 50, 400, 700)
    // gives the new view that same frame in the same superview. Without a superview the window is
    // used.
    if (isContextStyle(record->style) && m_view->superview()) {
        container = m_view->superview()->shared_from_this();
        frame = m_view->frame();
    }
    View::performWithoutAnimation([&] {
        // Alpha and transform are put back to plain values before the frame is set, whatever state
        // the view was left in.
        presentedView->setAlpha(1);
        presentedView->setTransform({});
        if (record->style == ModalPresentationStyle::Popover) {
            auto* popover = presented->m_popover.get();
            auto placement = popoverPlacement(*presented, *popover, *window);
            frame = placement.frame;
            auto color = popover->backgroundColor().value_or(DynamicColor::systemBackground());
            record->chromeView = makePopoverChrome(color);
            placeChrome(*record->chromeView, placement);
            // Rounding and clipping are undone in the end block of dismissPresented, so the same
            // screen can later be shown in another style.
            presentedView->layer().setCornerRadius(PopoverPresentationController::kCornerRadius);
            presentedView->setClipsToBounds(true);
            // The content is painted only in a colour set on the popover. Otherwise the chrome
            // takes the system background and the content keeps its own.
            if (popover->backgroundColor())
                DynamicBackground::set(*presentedView, color);
        } else {
            // Follows the container when it is resized. A popover gets no mask here, since
            // placePopover computes its frame.
            presentedView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        }
        presentedView->setFrame(frame);
    });

    if (record->style == ModalPresentationStyle::Popover) {
        // Spans the whole window but is given no colour, so it catches taps without darkening what
        // lies behind.
        record->dimmingView = View::create(window->bounds());
        record->dimmingView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        // The tap handler belongs to a view in the record that the presented screen owns, so a
        // strong reference here would keep the screen alive.
        WeakRef<ViewController> weakPresented = presented;
        record->dimmingView->addGestureRecognizer(TapGestureRecognizer::create([weakPresented](GestureRecognizer& tap) {
            auto presented = weakPresented.lock();
            if (!presented || tap.state() != GestureRecognizerState::Ended || presented->m_beingDismissed)
                return;
            auto* popover = presented->m_popover.get();
            auto* delegate = popover ? popover->delegate() : nullptr;
            // The delegate can refuse; without one, a tap outside is enough to dismiss.
            if (delegate && !delegate->popoverShouldDismiss(*popover))
                return;
            // The delegate is told from this tap's own completion, so a dismissal started by other
            // code does not pass through here. The screen is looked up again because it may be
            // gone by then.
            presented->dismiss(true, [weakPresented] {
                auto presented = weakPresented.lock();
                if (!presented || !presented->m_popover)
                    return;
                if (auto* delegate = presented->m_popover->delegate())
                    delegate->popoverDidDismiss(*presented->m_popover);
            });
        }));
    }

    // Copied out because the record is moved to the presented screen just below.
    bool removes = record->removesPresenterView;
    auto transitionStyle = record->transition;
    auto dimmingView = record->dimmingView;
    auto chromeView = record->chromeView;
    presented->m_presentation = std::move(record);

    // The presenter hears that it is leaving before the new screen hears that it is coming. The
    // end block closes both.
    if (removes)
        beginAppearanceTransition(false, animated);
    presented->beginAppearanceTransition(true, animated);
    // Added from back to front: dimming view, chrome, content.
    if (dimmingView)
        container->addSubview(dimmingView);
    if (chromeView)
        container->addSubview(chromeView);
    // Placed right above the presenter's view, so siblings that lie over the presenter stay over
    // the new screen too.
    if (isContextStyle(presented->m_presentation->style) && m_view->superview() == container.get())
        container->insertSubviewAbove(presentedView, *m_view);
    else
        container->addSubview(presentedView);
    // Laid out at its final frame before the start state is set, so the contents travel as a whole
    // and are not arranged during the animation.
    presentedView->layoutIfNeeded();
    // Keys typed as it fades in already go to the dialog's first field.
    if (isDialogStyle(presented->m_presentation->style))
        window->focusFirstField({}, *presented);

    // The start state: a covering screen begins one container height lower, so a frame at y = 0 in
    // a container 800 high starts at y = 800. The other styles begin transparent.
    View::performWithoutAnimation([&] {
        if (transitionStyle == ModalTransitionStyle::CoverVertical)
            presentedView->setFrame(frame.offsetBy(0, container->bounds().height()));
        else
            presentedView->setAlpha(0);
        if (chromeView)
            chromeView->setAlpha(0);
    });
    double duration = ScreenTransition::kDuration;
    if (auto* delegate = transitioningDelegate(*presented); delegate && animated) {
        if (auto animator = delegate->animationControllerForPresented(*presented, *this))
            duration = animator->transitionDuration();
    }
    // The end block keeps the presented screen alive but not the presenter, whose part is skipped
    // if it has gone.
    WeakRef<ViewController> weakSelf = protect;
    auto transition = ScreenTransition::run(
        animated, duration,
        [&] {
            if (transitionStyle == ModalTransitionStyle::CoverVertical)
                presentedView->setFrame(frame);
            else
                presentedView->setAlpha(1);
            if (chromeView)
                chromeView->setAlpha(1);
        },
        [weakSelf, presented, removes, completion = std::move(completion)] {
            presented->m_beingPresented = false;
            presented->endAppearanceTransition();
            auto self = weakSelf.lock();
            // The presenter's view stays in place until now, because it is visible behind the
            // arriving screen. If the presentation has been undone meanwhile, it is not removed.
            if (self && removes && self->m_presented == presented && presented->m_presentation) {
                self->endAppearanceTransition();
                if (auto* superview = self->m_view->superview()) {
                    auto& siblings = superview->subviews();
                    auto it = std::find(siblings.begin(), siblings.end(), self->m_view);
                    presented->m_presentation->presenterSuperview = superview->shared_from_this();
                    // With siblings [A, presenter, new screen] the index is 1. The dismissal
                    // inserts into [A, new screen] at 1, which puts the presenter back under the
                    // leaving screen. It is read before the removal below, which would lose the
                    // position.
                    presented->m_presentation->presenterIndex = size_t(it - siblings.begin());
                }
                self->m_view->removeFromSuperview();
            }
            if (completion)
                completion();
        });
    // Kept so that the next presentation or dismissal can finish it first.
    setRunningTransition(std::move(transition));
}

// A screen that presents another takes that one away; otherwise the nearest presented screen among
// itself and its ancestors goes. If A shows B and B shows C, then both B and C dismiss C, while A
// dismisses B together with C. With nothing to dismiss, the completion is not called.
void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    ViewController* presenter = nullptr;
    if (m_presented) {
        presenter = this;
    } else {
        for (ViewController* controller = this; controller; controller = controller->m_parent) {
            if (controller->m_presenting) {
                presenter = controller->m_presenting;
                break;
            }
        }
    }
    if (!presenter)
        return;
    presenter->dismissPresented(animated, std::move(completion));
}

// Runs on the presenter. A second call while the screen is already leaving is ignored, along with
// its completion.
void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    Ref<ViewController> presented = m_presented;
    if (!presented || presented->m_beingDismissed)
        return;
    Ref<ViewController> protect = shared_from_this();
    // A presentation still under way has to end first, since its end block records where the
    // presenter's view goes back.
    finishRunningTransition();
    // Deeper presentations go first and without animation; only the one leaving last is seen moving.
    if (presented->m_presented)
        presented->dismissPresented(false, {});
    // The nested dismissal above ran on the presented screen, so its transition is stored there
    // and must end before this one starts.
    presented->finishRunningTransition();
    // Callbacks run by the finished transitions may already have taken this screen away.
    if (m_presented != presented)
        return;

    // A reference into the presented screen, used by the animation block too; the end block is
    // what resets the record.
    Presentation& record = *presented->m_presentation;
    auto window = record.window.lock();
    if (!window || presented->window() != window.get())
        animated = false;
    // From here until the end block, further dismissals are ignored and requests to present this
    // screen wait in m_afterDismissal.
    presented->m_beingDismissed = true;
    Ref<View> presentedView = presented->viewRef();
    bool removes = record.removesPresenterView;
    auto transitionStyle = record.transition;

    presented->beginAppearanceTransition(false, animated);
    if (removes && m_view && !m_view->superview()) {
        if (auto superview = record.presenterSuperview.lock()) {
            // The superview may have lost children meanwhile: a stored index of 3 with two
            // subviews left becomes 2.
            superview->insertSubview(m_view, std::min(record.presenterIndex, superview->subviews().size()));
            // The window may have changed size while the view was out of it, so a view directly in
            // the window is fitted again.
            if (superview.get() == window.get())
                m_view->setFrame(window->bounds());
        }
        beginAppearanceTransition(true, animated);
        m_view->layoutIfNeeded();
    }
    gfx::Rect frame = presentedView->frame();
    // One full container height takes the screen past the bottom edge, wherever its frame starts.
    double travel = presentedView->superview() ? presentedView->superview()->bounds().height() : frame.height();
    double duration = ScreenTransition::kDuration;
    if (auto* delegate = transitioningDelegate(*presented); delegate && animated) {
        if (auto animator = delegate->animationControllerForDismissed(*presented))
            duration = animator->transitionDuration();
    }
    WeakRef<ViewController> weakSelf = protect;
    auto transition = ScreenTransition::run(
        animated, duration,
        [&] {
            if (transitionStyle == ModalTransitionStyle::CoverVertical)
                presentedView->setFrame(frame.offsetBy(0, travel));
            else
                presentedView->setAlpha(0);
            if (record.chromeView)
                record.chromeView->setAlpha(0);
        },
        [weakSelf, presented, presentedView, removes, window, completion = std::move(completion)] {
            auto self = weakSelf.lock();
            presentedView->removeFromSuperview();
            if (presented->m_presentation && presented->m_presentation->dimmingView)
                presented->m_presentation->dimmingView->removeFromSuperview();
            if (presented->m_presentation && presented->m_presentation->chromeView)
                presented->m_presentation->chromeView->removeFromSuperview();
            presented->endAppearanceTransition();
            // The presenter presents nothing any more by the time it hears it appeared, so it may present
            // again from there.
            if (self && self->m_presented == presented)
                self->m_presented = nullptr;
            if (self && removes)
                self->endAppearanceTransition();
            // Makes the view presentable again: opaque after a fade, and without the rounding and
            // clipping of a popover.
            View::performWithoutAnimation([&] {
                presentedView->setAlpha(1);
                if (presented->m_popover) {
                    presentedView->layer().setCornerRadius(0);
                    presentedView->setClipsToBounds(false);
                }
            });
            // The state is cleared before the callbacks below, so a completion can present the
            // same screen again at once.
            presented->m_beingDismissed = false;
            presented->m_presentation.reset();
            presented->m_presenting = nullptr;
            if (completion)
                completion();
            // Taken out before it is called, so it runs once, and a handler set during the call is
            // kept for the next dismissal.
            if (auto handler = std::exchange(presented->m_dismissalHandler, {}))
                handler();
            // Alerts that waited come after whatever the dismissal's completion did.
            if (window && isAlert(*presented))
                window->alertDidDisappear({});
            // Emptied before the loop, so requests added meanwhile go to a fresh list. Once one of
            // them shows the screen, the later ones find it already shown and are refused.
            for (auto& waiting : std::exchange(presented->m_afterDismissal, {}))
                waiting();
            // The screen may have asked for its own dismissal, with its code still on the call
            // stack.
            keepUntilTaskEnds(presented);
        });
    setRunningTransition(std::move(transition));
}

} // namespace ui

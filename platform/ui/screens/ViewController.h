#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"
#include "platform/ui/Responder.h"
#include "platform/ui/screens/ModalPresentationStyle.h"
#include "platform/ui/window/InterfaceStyle.h"
#include "platform/ui/window/Screen.h"

namespace ui {

struct KeyEvent;
class NavigationController;
class PopoverPresentationController;
class ScreenTransition;
class Storyboard;
class View;
class Window;

// Where a screen is in its appearance cycle.
enum class AppearanceState {
    Disappeared,
    Appearing,
    Appeared,
    Disappearing,
};

// A screen (the platform's view controller): it owns a root view, loaded on first use (loadView, then
// viewDidLoad), hears appearance calls as its view comes on and goes off screen, contains child screens and
// presents other screens modally.
//
// Appearance order: the screen going away hears will-disappear before the screen coming in hears
// will-appear. Pushes, pops and dismissals then finish with did-disappear before did-appear; presentations
// finish with the presented screen's did-appear before the presenter's did-disappear. Only full-screen and
// current-context presentations make the presenter disappear (and reappear when dismissed). A container
// forwards its appearance calls to the children whose views are inside its view (a navigation controller
// to its top screen only).
//
// Create screens through Ref (base::makeRef). A parent owns its children, a presenter its presented screen,
// a window its root screen; the back links are plain pointers cleared when the owner lets go. Main thread
// only.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;

    View& view();
    const Ref<View>& viewIfLoaded() const { return m_view; }
    Ref<View> viewRef();
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded();
    // For loadView overrides (and screens that swap their root view).
    void setView(Ref<View>);

    // Builds the root view; the default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool /*animated*/) { }
    virtual void viewDidAppear(bool /*animated*/) { }
    virtual void viewWillDisappear(bool /*animated*/) { }
    virtual void viewDidDisappear(bool /*animated*/) { }
    // Around each layout pass of the root view.
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    // The window's effective light/dark style changed.
    virtual void traitCollectionDidChange(InterfaceStyle /*previous*/) { }
    virtual void didReceiveMemoryWarning() { }
    // A key press that no text input used (Escape aside, which comes as the escape gesture), offered by the
    // window to its topmost presented screen. True
    // when the screen used it. By default a screen offers it to its children on screen, the last added first
    // (a navigation controller's top screen), so a screen inside containers hears its own keys.
    virtual bool handleKeyCommand(const KeyEvent&);
    // Escape on this screen, the one place a screen says what it does (overrides decide first, then call this):
    // what shows in its view takes it front to back (a search, a panel with a cancel, a child screen), then the
    // screen's escape button (setEscapeButton); else the screen, when shown over another (a popup, a sheet, a
    // popover) and not modal in its presentation, is dismissed, as a tap outside a popover or a swipe down a
    // sheet would; a screen shown whole stays.
    bool accessibilityPerformEscape() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string);

    // Containment. addChild and removeFromParent call willMoveToParent and didMoveToParent as the platform
    // does: adding calls only willMoveToParent (the container calls didMoveToParent once the child's view is
    // placed), removing calls only didMoveToParent(nullptr). The base didMoveToParent brings a child whose
    // view went into a visible container on screen; overrides call it first.
    ViewController* parent() const { return m_parent; }
    // The container at the top of this screen's parent chain (the screen itself without a parent): the
    // screen that presents for it and whose view the window holds.
    ViewController& outermostAncestor() const;
    const std::vector<Ref<ViewController>>& children() const { return m_children; }
    void addChild(Ref<ViewController>);
    void removeFromParent();
    virtual void willMoveToParent(ViewController*) { }
    virtual void didMoveToParent(ViewController*);
    // The nearest ancestor that is a navigation controller.
    NavigationController* navigationController() const;

    // Presents `controller` over this screen's presentation context (the outermost ancestor, or for the
    // current-context styles the nearest one that defines a context). Nothing happens when the context's
    // view is not in a window or when it already presents a screen, except that an alert waits until the
    // alerts before it are gone, and a screen still being dismissed is presented once that dismissal has ended
    // (after its completion and dismissal handler). The completion runs once the presentation finished.
    void present(Ref<ViewController>, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presents, or, when it presents nothing, the presentation it (or an
    // ancestor) is part of. Deeper presentations go first, without animation.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return m_presented.get(); }
    // Runs once, after the dismissal that ends this screen's presentation (after that dismissal's
    // completion), however the dismissal was asked for.
    void setDismissalHandler(std::function<void()> handler) { m_dismissalHandler = std::move(handler); }
    // The screen that presented this one or the nearest presented ancestor.
    ViewController* presentingViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle);
    ModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_modalTransitionStyle = style; }
    // A presented screen the user closes only through its own buttons: Escape does not dismiss it.
    void setModalInPresentation(bool modal) { m_modalInPresentation = modal; }
    void setDefinesPresentationContext(bool defines) { m_definesPresentationContext = defines; }
    // Present only while the style is Popover.
    PopoverPresentationController* popoverPresentationController() const { return m_popover.get(); }
    // The size a popover or form gets; zero means the default.
    gfx::Size preferredContentSize() const { return m_preferredContentSize; }
    // A change while shown as a popover places it again.
    void setPreferredContentSize(gfx::Size);
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const { return InterfaceOrientation::Portrait; }

    // The storyboard this screen was instantiated from, if any.
    std::optional<Storyboard> storyboard() const;
    const std::string& storyboardName() const { return m_storyboardName; }
    void setStoryboardName(base::PassKey<Storyboard>, std::string name) { m_storyboardName = std::move(name); }

    AppearanceState appearanceState() const { return m_appearanceState; }
    // Drives the appearance calls; containers call these for children they show or hide themselves.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // The window showing the root view, if any.
    Window* window() const;

    // The presenting screen for a presented one, else the superview of the root view.
    Responder* nextResponder() const override;

    // Called by the window: the effective style changed (this screen and all it contains or presents).
    void propagateInterfaceStyleChange(InterfaceStyle previous);

protected:
    // The two steps of the default Escape, for overrides that do something between them.
    bool escapeInView();
    bool dismissOnEscape();
    // The children that hear this screen's appearance calls.
    virtual std::vector<ViewController*> childrenForAppearanceForwarding() const;
    // Finishes an animated push, pop, presentation or dismissal at once, before another one starts.
    void finishRunningTransition();
    void setRunningTransition(Ref<ScreenTransition>);
    // For containers that run the containment calls themselves: add or take away a child without any call.
    void attachChild(Ref<ViewController>, size_t index);
    void detachChild(ViewController&);

private:
    struct Presentation;

    ViewController& presentationContext(ModalPresentationStyle) const;
    void presentNow(Ref<ViewController>, bool animated, std::function<void()> completion);
    void dismissPresented(bool animated, std::function<void()> completion);
    ModalPresentationStyle resolvedStyle(ViewController& presented) const;
    // Places this screen, shown as a popover, for its preferred size.
    void placePopover();
    void didBecomeVisibleChild();

    Ref<View> m_view;
    std::string m_title;
    std::string m_storyboardName;
    // The parent owns this screen through m_children and clears the link before letting go.
    ViewController* m_parent { nullptr };
    std::vector<Ref<ViewController>> m_children;
    Ref<ViewController> m_presented;
    // The presenter owns this screen through m_presented and clears the link before letting go.
    ViewController* m_presenting { nullptr };
    std::unique_ptr<Presentation> m_presentation;
    std::function<void()> m_dismissalHandler;
    // Presentations of this screen asked for while it was being dismissed; run when that dismissal ends.
    std::vector<std::function<void()>> m_afterDismissal;
    Ref<PopoverPresentationController> m_popover;
    Ref<ScreenTransition> m_transition;
    ModalPresentationStyle m_modalPresentationStyle { ModalPresentationStyle::Automatic };
    ModalTransitionStyle m_modalTransitionStyle { ModalTransitionStyle::CoverVertical };
    gfx::Size m_preferredContentSize;
    AppearanceState m_appearanceState { AppearanceState::Disappeared };
    bool m_appearanceAnimated { false };
    bool m_definesPresentationContext { false };
    bool m_modalInPresentation { false };
    bool m_beingPresented { false };
    bool m_beingDismissed { false };
};

} // namespace ui

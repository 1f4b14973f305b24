#include "platform/ui/window/Window.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"

namespace ui {

namespace {

    void visitViews(View& view, const std::function<void(View&)>& visit)
    {
        visit(view);
        auto subviews = view.subviews();
        for (auto& subview : subviews)
            visitViews(*subview, visit);
    }

} // namespace

Ref<Window> Window::create()
{
    return create(Screen::main().bounds());
}

Ref<Window> Window::create(gfx::Rect frame)
{
    return base::makeRef<Window>(frame);
}

Window::Window(gfx::Rect frame)
    : View(frame)
    , m_touchDispatcher(std::make_unique<TouchDispatcher>(*this))
{
    m_appliedStyle = effectiveInterfaceStyle();
    // The first window's screens are built before it becomes key: their colours resolve in its style, not in
    // whatever was current before there was a window.
    if (!Application::shared().keyWindow())
        TraitCollection::setCurrentStyle(m_appliedStyle);
}

Window::~Window()
{
    // The dispatcher refers to this window; it goes before the views it may still hold.
    m_touchDispatcher.reset();
    Application::shared().windowWillClose({}, *this);
}

void Window::setRootViewController(Ref<ViewController> controller)
{
    if (controller == m_rootViewController)
        return;
    Ref<ViewController> old = std::move(m_rootViewController);
    m_rootViewController = controller;
    if (old) {
        if (m_visible)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view().removeFromSuperview();
        if (m_visible)
            old->endAppearanceTransition();
    }
    if (!controller)
        return;
    View& rootView = controller->view();
    rootView.setFrame(bounds());
    rootView.setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    if (m_visible)
        controller->beginAppearanceTransition(true, false);
    insertSubview(controller->viewRef(), 0);
    rootView.layoutIfNeeded();
    if (m_visible)
        controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    Application::shared().windowDidBecomeKey({}, std::static_pointer_cast<Window>(shared_from_this()));
    TraitCollection::setCurrentStyle(effectiveInterfaceStyle());
    if (m_visible)
        return;
    m_visible = true;
    setHidden(false);
    if (m_rootViewController) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->view().layoutIfNeeded();
        m_rootViewController->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow() == this;
}

void Window::setOverrideUserInterfaceStyle(InterfaceStyle style)
{
    m_overrideStyle = style;
    reapplyInterfaceStyle();
}

InterfaceStyle Window::effectiveInterfaceStyle() const
{
    if (m_overrideStyle != InterfaceStyle::Unspecified)
        return m_overrideStyle;
    return Screen::main().systemInterfaceStyle();
}

void Window::reapplyInterfaceStyle()
{
    InterfaceStyle style = effectiveInterfaceStyle();
    if (isKeyWindow())
        TraitCollection::setCurrentStyle(style);
    if (style == m_appliedStyle)
        return;
    InterfaceStyle previous = m_appliedStyle;
    m_appliedStyle = style;
    applyInterfaceStyleChange(previous);
}

void Window::refreshViewsForInterfaceStyleChange(View& root, InterfaceStyle previous)
{
    visitViews(root, [&](View& view) {
        view.setNeedsDisplay();
        DynamicBackground::refresh(view, previous);
        if (auto* observer = dynamic_cast<InterfaceStyleObserver*>(&view))
            observer->interfaceStyleDidChange(previous);
    });
}

void Window::applyInterfaceStyleChange(InterfaceStyle previous)
{
    Ref<View> protect = shared_from_this();
    // Colours resolve while drawing, so every view draws again; views that keep a colour elsewhere and the
    // screens are told.
    TraitCollection::performAsCurrent(m_appliedStyle, [&] {
        refreshViewsForInterfaceStyleChange(*this, previous);
        if (auto root = m_rootViewController)
            root->propagateInterfaceStyleChange(previous);
    });
}

void Window::sendTouches(const std::vector<TouchInput>& inputs, double timestamp)
{
    Ref<View> protect = shared_from_this();
    m_touchDispatcher->dispatch(inputs, timestamp);
}

TextInput* Window::activeTextInput() const
{
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    if (!view || !view->isDescendantOf(*this))
        return nullptr;
    // A field of a screen that another covers (a dialog under its alert) takes no keys or text: they are
    // meant for the screen in front.
    auto* top = topViewController();
    bool inFront = top && top->isViewLoaded() && view->isDescendantOf(top->view());
    for (auto* screen = m_rootViewController.get(); !inFront && screen && screen != top;
         screen = screen->presentedViewController()) {
        if (screen->isViewLoaded() && view->isDescendantOf(screen->view()))
            return nullptr;
    }
    return dynamic_cast<TextInput*>(view);
}

bool Window::sendKeyEvent(const KeyEvent& event)
{
    if (auto* input = activeTextInput()) {
        Ref<View> protect = dynamic_cast<View*>(input)->shared_from_this();
        if (input->handleKeyEvent(event))
            return true;
        if (event.key == Key::Backspace && event.modifiers == KeyModifiers {}) {
            input->deleteBackward();
            return true;
        }
    }
    auto* top = topViewController();
    if (!top)
        return false;
    Ref<ViewController> protect = top->shared_from_this();
    if (top->handleKeyCommand(event))
        return true;
    // A screen on its way out takes no more keys; the next one (a waiting alert) takes them once it shows.
    if (event.modifiers != KeyModifiers {} || top->isBeingDismissed())
        return false;
    // The screens under the front one keep their buttons to themselves.
    std::vector<const View*> covered;
    for (auto* screen = m_rootViewController.get(); screen && screen != top;
         screen = screen->presentedViewController()) {
        if (screen->isViewLoaded())
            covered.push_back(&screen->view());
    }
    Ref<Button> button = buttonForKey(*this, event.key, covered);
    if (!button)
        return false;
    button->sendActions(ControlEvent::TouchUpInside);
    return true;
}

Ref<Button> Window::buttonForKey(View& view, Key key, const std::vector<const View*>& covered)
{
    if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled()
        || std::find(covered.begin(), covered.end(), &view) != covered.end())
        return nullptr;
    // Front to back, as a touch finds its view: a box put over the screen in front comes first.
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = buttonForKey(**it, key, covered))
            return found;
    }
    auto* button = dynamic_cast<Button*>(&view);
    if (!button || !button->isEnabled())
        return nullptr;
    const auto& keys = button->keyEquivalents();
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return nullptr;
    return std::static_pointer_cast<Button>(button->shared_from_this());
}

bool Window::sendText(std::string_view utf8)
{
    auto* input = activeTextInput();
    if (!input || utf8.empty())
        return false;
    Ref<View> protect = dynamic_cast<View*>(input)->shared_from_this();
    input->insertText(utf8);
    return true;
}

View* Window::hitTest(gfx::Point point, const Event* event)
{
    View* hit = View::hitTest(point, event);
    return hit == this ? nullptr : hit;
}

ViewController* Window::topViewController() const
{
    ViewController* top = m_rootViewController.get();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::enqueueAlert(base::PassKey<ViewController>, const Ref<ViewController>& presenter,
    Ref<ViewController> alert, bool animated, std::function<void()> completion)
{
    m_pendingAlerts.push_back({ presenter, std::move(alert), animated, std::move(completion) });
}

void Window::alertDidDisappear(base::PassKey<ViewController>)
{
    if (m_alertsOnScreen > 0)
        --m_alertsOnScreen;
    if (m_alertsOnScreen == 0)
        showNextPendingAlert();
}

void Window::showNextPendingAlert()
{
    while (!m_pendingAlerts.empty() && m_alertsOnScreen == 0) {
        PendingAlert next = std::move(m_pendingAlerts.front());
        m_pendingAlerts.pop_front();
        auto presenter = next.presenter.lock();
        // An alert whose screen went away meanwhile has nobody to speak to.
        if (!presenter || presenter->window() != this)
            continue;
        // Whatever the presenter brought up meanwhile stays; the alert goes on top of it.
        ViewController* top = presenter.get();
        while (top->presentedViewController())
            top = top->presentedViewController();
        top->present(std::move(next.alert), next.animated, std::move(next.completion));
    }
}

} // namespace ui

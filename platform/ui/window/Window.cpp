#include "platform/ui/window/Window.h"

#include <algorithm>
#include <utility>

#include "platform/base/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/LeavingScreens.h"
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
        keepUntilTaskEnds(std::move(old));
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
    // A touch moves the user's attention: the keyboard is no longer where the last key went.
    for (auto& input : inputs) {
        if (input.phase == TouchPhase::Began)
            m_lastKeyedInput.reset();
    }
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
        m_lastKeyedInput = protect;
        // Tab and Shift+Tab go from field to field; no field types them.
        if (event.key == Key::Tab && !event.modifiers.control && !event.modifiers.alt) {
            moveKeyboardFocus(*protect, !event.modifiers.shift);
            return true;
        }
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
    // Escape is no key command: the screens say what it does through the escape gesture alone.
    if (event.key != Key::Escape && top->handleKeyCommand(event))
        return true;
    // With no field being edited, Tab goes to the first field of the screen in front and Shift+Tab to its last,
    // as on entering a dialog from the keyboard.
    if (event.key == Key::Tab && !event.modifiers.control && !event.modifiers.alt && top->isViewLoaded()
        && !top->isBeingDismissed()) {
        auto fields = fieldsInReadingOrder(top->view());
        if (!fields.empty()) {
            (event.modifiers.shift ? fields.back() : fields.front())->becomeFirstResponder();
            return true;
        }
    }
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
    // Front to back, as a touch finds its view: a box put over the screen in front comes first.
    if (event.key == Key::Escape) {
        if (escapeInTree(*this, covered, false))
            return true;
        // A screen whose view is not in the window still says what Escape does.
        return !(top->isViewLoaded() && top->view().isDescendantOf(*this)) && top->accessibilityPerformEscape();
    }
    if (pressKeyInTree(*this, event.key, covered))
        return true;
    if (event.key == Key::Return)
        return chooseOnlyAction(*top);
    return false;
}

bool Window::pressKeyInTree(View& view, Key key, const std::vector<const View*>& covered)
{
    if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled()
        || std::find(covered.begin(), covered.end(), &view) != covered.end())
        return false;
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (pressKeyInTree(**it, key, covered))
            return true;
    }
    if (auto* button = dynamic_cast<Button*>(&view); button && button->isEnabled()) {
        const auto& keys = button->keyEquivalents();
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            return false;
        Ref<View> protect = button->shared_from_this();
        button->sendActions(ControlEvent::TouchUpInside);
        return true;
    }
    return false;
}

bool Window::escapeInTree(View& view, const std::vector<const View*>& covered, bool inScreen)
{
    if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled()
        || std::find(covered.begin(), covered.end(), &view) != covered.end())
        return false;
    Ref<View> protect = view.shared_from_this();
    if (auto* screen = view.viewController(); !inScreen && screen && screen->viewIfLoaded().get() == &view) {
        Ref<ViewController> protectScreen = screen->shared_from_this();
        return screen->accessibilityPerformEscape();
    }
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (escapeInTree(**it, covered, false))
            return true;
    }
    return view.accessibilityPerformEscape();
}

bool Window::chooseOnlyAction(ViewController& top)
{
    // Only on a screen shown over another (a popup, a sheet): a whole screen's lone button is no answer to give,
    // and an alert answers through its own actions' keys.
    if (!top.presentingViewController() || !top.isViewLoaded() || top.isBeingDismissed()
        || dynamic_cast<AlertController*>(&top) || top.modalPresentationStyle() == ModalPresentationStyle::FullScreen
        || top.modalPresentationStyle() == ModalPresentationStyle::CurrentContext)
        return false;
    std::vector<Ref<Button>> buttons;
    enabledButtons(top.view(), buttons);
    if (buttons.size() != 1)
        return false;
    buttons.front()->sendActions(ControlEvent::TouchUpInside);
    return true;
}

void Window::enabledButtons(View& view, std::vector<Ref<Button>>& buttons)
{
    if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled())
        return;
    if (auto* button = dynamic_cast<Button*>(&view); button && button->isEnabled()) {
        buttons.push_back(std::static_pointer_cast<Button>(button->shared_from_this()));
        return;
    }
    for (auto& subview : view.subviews())
        enabledButtons(*subview, buttons);
}

void Window::moveKeyboardFocus(View& from, bool forward)
{
    // The fields of the screen the field is on.
    View* screen = this;
    if (auto* top = topViewController(); top && top->isViewLoaded() && from.isDescendantOf(top->view()))
        screen = &top->view();
    auto fields = fieldsInReadingOrder(*screen);
    if (fields.size() < 2)
        return;
    auto at = std::find(fields.begin(), fields.end(), &from);
    if (at == fields.end())
        return;
    size_t index = size_t(at - fields.begin());
    size_t next = forward ? (index + 1) % fields.size() : (index + fields.size() - 1) % fields.size();
    fields[next]->becomeFirstResponder();
}

std::vector<View*> Window::fieldsInReadingOrder(View& screen)
{
    // Row by row, then left to right.
    std::vector<View*> fields;
    collectTextInputs(screen, fields);
    auto place = [this](View* view) { return view->convertRectToView(view->bounds(), this); };
    std::stable_sort(fields.begin(), fields.end(), [&](View* a, View* b) {
        gfx::Rect first = place(a);
        gfx::Rect second = place(b);
        // Fields whose rows overlap by half are on one row.
        double overlap = std::min(first.maxY(), second.maxY()) - std::max(first.minY(), second.minY());
        if (overlap < std::min(first.height(), second.height()) / 2)
            return first.minY() < second.minY();
        return first.minX() < second.minX();
    });
    return fields;
}

void Window::collectTextInputs(View& view, std::vector<View*>& fields)
{
    if (view.isHidden() || view.alpha() <= 0 || !view.isUserInteractionEnabled())
        return;
    if (dynamic_cast<TextInput*>(&view) && view.canBecomeFirstResponder()) {
        fields.push_back(&view);
        return;
    }
    for (auto& subview : view.subviews())
        collectTextInputs(*subview, fields);
}

bool Window::sendText(std::string_view utf8)
{
    auto* input = activeTextInput();
    if (!input || utf8.empty())
        return false;
    Ref<View> protect = dynamic_cast<View*>(input)->shared_from_this();
    m_lastKeyedInput = protect;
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

void Window::alertDidAppear(base::PassKey<ViewController>)
{
    if (m_alertsOnScreen++ > 0)
        return;
    // The field the keyboard was in gets it back once the alert is gone, also when the key that brought the
    // alert up (Return in the field) took the field's keyboard first.
    auto* first = dynamic_cast<View*>(Responder::firstResponder());
    if (first && dynamic_cast<TextInput*>(first) && first->isDescendantOf(*this))
        m_inputBeforeAlert = first->shared_from_this();
    else if (!Responder::firstResponder())
        m_inputBeforeAlert = m_lastKeyedInput;
    else
        m_inputBeforeAlert.reset();
}

void Window::alertDidDisappear(base::PassKey<ViewController>)
{
    if (m_alertsOnScreen > 0)
        --m_alertsOnScreen;
    if (m_alertsOnScreen > 0)
        return;
    auto input = std::exchange(m_inputBeforeAlert, {}).lock();
    showNextPendingAlert();
    if (m_alertsOnScreen > 0) {
        // The alert that waited gives the keyboard back when it goes.
        if (input)
            m_inputBeforeAlert = input;
        return;
    }
    if (!input || !input->isDescendantOf(*this) || Responder::firstResponder())
        return;
    input->becomeFirstResponder();
}

void Window::focusFirstField(base::PassKey<ViewController>, ViewController& dialog)
{
    if (!dialog.isViewLoaded() || dialog.isBeingDismissed() || topViewController() != &dialog)
        return;
    auto* first = dynamic_cast<View*>(Responder::firstResponder());
    if (first && first->isDescendantOf(dialog.view()))
        return;
    auto fields = fieldsInReadingOrder(dialog.view());
    if (!fields.empty())
        fields.front()->becomeFirstResponder();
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

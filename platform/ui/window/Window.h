#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"
#include "platform/ui/touch/TouchDispatcher.h"
#include "platform/ui/window/InterfaceStyle.h"
#include "platform/ui/window/TextInput.h"

namespace ui {

class Button;
class ViewController;

// The root of a view tree on screen (the platform's window): it shows its root screen's view filling its
// bounds, with presented screens and menus above it, takes the host's touches, keys and typed text, and
// decides the light or dark style its views draw in. Hosts render its layer. Create through Ref; the
// application lists visible windows weakly. Main thread only.
class Window final : public View {
public:
    // Sized to the main screen.
    static Ref<Window> create();
    static Ref<Window> create(gfx::Rect frame);
    explicit Window(gfx::Rect frame);
    ~Window() override;

    ViewController* rootViewController() const { return m_rootViewController.get(); }
    // Replaces the root screen; on a visible window the old one disappears and the new one appears.
    void setRootViewController(Ref<ViewController>);
    // Shows the window and makes it the one that sets the current interface style.
    void makeKeyAndVisible();
    bool isVisible() const { return m_visible; }
    bool isKeyWindow() const;

    InterfaceStyle overrideUserInterfaceStyle() const { return m_overrideStyle; }
    void setOverrideUserInterfaceStyle(InterfaceStyle);
    // The override, else the system's style.
    InterfaceStyle effectiveInterfaceStyle() const;
    // Applies a change of the system style (the host calls this when the app becomes active).
    void reapplyInterfaceStyle();
    gfx::EdgeInsets safeAreaInsets() const { return {}; }

    // Input from the host, in window coordinates.
    TouchDispatcher& touchDispatcher() { return *m_touchDispatcher; }
    void sendTouches(const std::vector<TouchInput>&, double timestamp);
    // Hands a key press or typed text to the first responder when it is in this window, takes text and is not
    // on a screen that another covers; Tab and Shift+Tab move between the text fields of its screen (with no field
    // being edited, to the first or last field of the topmost screen). A key press
    // it does not use goes on to the topmost presented screen
    // (ViewController::handleKeyCommand), and then, without modifiers, presses the frontmost button that shows,
    // is enabled and has the key among its key equivalents, on that screen or over it (not on a covered one);
    // Return presses the only button of a popup or sheet. Escape, without modifiers, is the escape gesture alone
    // (accessibilityPerformEscape), offered front to back to the views over the topmost screen and to that
    // screen, which says what it does there.
    bool sendKeyEvent(const KeyEvent&);
    bool sendText(std::string_view utf8);
    TextInput* activeTextInput() const;

    // A touch keeps the view it hit alive and the window keeps its last touches, so the window is never the
    // target itself: a touch on its empty background reaches no view.
    View* hitTest(gfx::Point, const Event*) override;

    // The last screen of the root screen's presentation chain.
    ViewController* topViewController() const;

    // Alert plumbing for ViewController: one alert shows at a time; later ones wait in order.
    bool isShowingAlert() const { return m_alertsOnScreen > 0; }
    void enqueueAlert(base::PassKey<ViewController>, const Ref<ViewController>& presenter, Ref<ViewController> alert,
        bool animated, std::function<void()> completion);
    // The field that had the keyboard when the first alert came gets it back when the last one is gone.
    void alertDidAppear(base::PassKey<ViewController>);
    void alertDidDisappear(base::PassKey<ViewController>);
    size_t pendingAlertCount() const { return m_pendingAlerts.size(); }
    // A dialog or alert that shows: its first field takes the keyboard, unless the dialog gave it to one of its
    // fields itself.
    void focusFirstField(base::PassKey<ViewController>, ViewController& dialog);

    // A tree of views takes a change of appearance: every view draws again, dynamic backgrounds resolve again
    // and style observers are told. The window does it for its own tree; a screen whose view is out of any
    // window at the time (covered in a navigation stack) does it for that view, so it comes back right.
    static void refreshViewsForInterfaceStyleChange(View& root, InterfaceStyle previous);

    // Escape in one part of a screen (a screen's whole view, or a part it offers Escape before the rest): front to
    // back through `view`'s tree, each view that shows, the deepest first, performs the escape gesture until one
    // takes it, and the view itself last; a screen's view met on the way stands for its screen. False when
    // nothing there takes it.
    static bool performEscapeIn(View& view) { return escapeInTree(view, {}, true); }

private:
    // Front to back through `view`'s tree, outside the covered screens' views: the first button with the key
    // among its key equivalents is pressed.
    static bool pressKeyInTree(View& view, Key, const std::vector<const View*>& covered);
    // `inScreen`: `view` is walked even when it is a screen's view, for that screen.
    static bool escapeInTree(View& view, const std::vector<const View*>& covered, bool inScreen);
    // Return on a popup or sheet with one button presses it.
    static bool chooseOnlyAction(ViewController& top);
    static void enabledButtons(View& view, std::vector<Ref<Button>>& buttons);
    // Tab: the next (or previous) text field of the screen `from` is on takes the keyboard.
    void moveKeyboardFocus(View& from, bool forward);
    std::vector<View*> fieldsInReadingOrder(View& screen);
    static void collectTextInputs(View& view, std::vector<View*>& fields);

    struct PendingAlert {
        WeakRef<ViewController> presenter;
        Ref<ViewController> alert;
        bool animated { true };
        std::function<void()> completion;
    };

    void applyInterfaceStyleChange(InterfaceStyle previous);
    void showNextPendingAlert();

    Ref<ViewController> m_rootViewController;
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::deque<PendingAlert> m_pendingAlerts;
    int m_alertsOnScreen { 0 };
    // The text input the last key or text went to, and the one to give the keyboard back to after alerts.
    WeakRef<View> m_lastKeyedInput;
    WeakRef<View> m_inputBeforeAlert;
    InterfaceStyle m_overrideStyle { InterfaceStyle::Unspecified };
    InterfaceStyle m_appliedStyle { InterfaceStyle::Light };
    bool m_visible { false };
};

} // namespace ui

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/base/RunLoop.h"
#include "platform/host/WindowScale.h"

namespace ui {
class Compositor;
class Window;
}

namespace host {

// Shows a window on the desktop through SDL2 (stands in for the device's window server): a resizable window
// showing the app's window in points at the desktop's scale (resizing resizes the app's window and
// screen), redrawn only when the layer tree changed or an animation runs. The mouse is one finger; touch
// screens give real fingers. A plain wheel scrolls the scroll view under the pointer (or the one it sits in when
// it cannot move that way), Shift + wheel scrolls it sideways; Ctrl + wheel pinches and Ctrl + Shift + wheel
// rotates about the pointer, for the pinch and rotation recognisers alone (a wheel never taps). The pointer is an
// I-beam over text that can be edited. Keys and typed
// text go to the first responder; focus changes make the app active or inactive; the desktop clipboard backs the
// pasteboard. The loop and the window must outlive the host. Main thread only.
class SdlHost final : public base::RunLoopHost {
public:
    static base::Expected<std::unique_ptr<SdlHost>> create(
        base::RunLoop&, ui::Window&, const std::string& title, WindowPlace = WindowPlace::Centred);
    // A message box of its own, for a program that cannot open its window; returns once it is dismissed.
    static void showError(const std::string& title, const std::string& message);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Runs the loop until the window is closed (its close button, the window manager's close keys, or the
    // session ending); the caller then ends the app while the window still shows.
    void run();
    // Brings the window to the front, restored if it was minimised (another start of the program asked).
    void raise();
    // Whether another program destroyed the window (on X11): the app can only end then.
    bool windowGone() const;
    // Whether the pointer shows the I-beam of text to edit (it is over a field or the text being edited).
    bool showsTextCursorForTesting() const;
    // What paints the window's frames (a test compares them with what the window shows).
    ui::Compositor& compositor() const;
    // Queues a drop of one item as SDL reports it from the desktop: its begin, the item (a file, or text), its end.
    enum class DroppedAs { File, Text };
    static void queueDropForTesting(DroppedAs, const std::string& item);

    void waitForEvents(std::optional<double> timeoutSeconds) override;
    void wake() override;

    struct State;
    explicit SdlHost(base::PassKey<SdlHost>, std::unique_ptr<State>);

private:
    std::unique_ptr<State> m_state;
};

} // namespace host

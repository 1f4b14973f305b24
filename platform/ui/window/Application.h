#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Ref.h"
#include "platform/ui/window/ApplicationDelegate.h"

namespace ui {

class Window;

// The running app (the platform's application): its delegate, its windows and its life cycle, driven by the
// host (launch, focus changes, URLs handed over, quit). Life-cycle changes are also posted to the default
// notification centre under the names below. One per process; main thread only.
class Application {
public:
    static Application& shared();

    // Launch option keys: the URL the app was started with (std::string) and a remote notification's
    // payload (the caller's dictionary type).
    static constexpr const char* kLaunchOptionsUrlKey = "url";
    static constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActiveNotification";
    static constexpr const char* kDidReceiveMemoryWarningNotification
        = "ApplicationDidReceiveMemoryWarningNotification";
    static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminateNotification";

    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    // The application keeps its delegate.
    void setDelegate(Ref<ApplicationDelegate>);

    // Tells the delegate the app finished launching, then that it became active; a launch URL is then
    // delivered through openUrl. Returns what didFinishLaunching returned.
    bool launch(const LaunchOptions& = {});
    bool isActive() const { return m_active; }
    // The system style is read again and every window re-applies it before the delegate hears.
    void becomeActive();
    void resignActive();
    bool openUrl(const std::string&);
    // Tells the delegate and every screen in every window.
    void receiveMemoryWarning();
    // Tells the delegate the app will terminate. Work it starts then that must be done before the process goes
    // (storing the open canvas) holds the end: the host runs the loop on while a hold lives.
    void terminate();
    using TerminationHold = std::shared_ptr<void>;
    TerminationHold holdTermination();
    bool isTerminationHeld() const { return *m_terminationHolds > 0; }
    // Work the end waited for could not be done (the open canvas could not be stored): the end is refused, and
    // the host, told why, keeps a window open (the app says so there) or reports the failure. Cleared by the
    // next terminate().
    void refuseTermination(base::Error why) { m_terminationRefusal = std::move(why); }
    const std::optional<base::Error>& terminationRefusal() const { return m_terminationRefusal; }
    // Ends the app without the work its end would do, as the user chose (leaving a canvas that could not be
    // stored): the host stops at once. Without a host that listens, nothing happens.
    void quit();
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

    // Visible windows, in the order they became visible; the key window is the last made key.
    std::vector<Ref<Window>> windows() const;
    Window* keyWindow() const;
    void setApplicationIconBadgeNumber(int number) { m_badgeNumber = number; }

    void windowDidBecomeKey(base::PassKey<Window>, const Ref<Window>&);
    void windowWillClose(base::PassKey<Window>, Window&);

    // Drops the delegate and forgets the windows (between tests).
    void reset();

private:
    Application() = default;

    Ref<ApplicationDelegate> m_delegate;
    std::vector<WeakRef<Window>> m_windows;
    WeakRef<Window> m_keyWindow;
    int m_badgeNumber { 0 };
    bool m_active { false };
    std::shared_ptr<int> m_terminationHolds { std::make_shared<int>(0) };
    std::optional<base::Error> m_terminationRefusal;
    std::function<void()> m_quitHandler;
};

} // namespace ui

/*
 * Passes life-cycle changes from the host to the delegate first and then to the default
 * notification centre, so observers run after the delegate has reacted. Windows are known only by
 * weak references, which windowDidBecomeKey adds and windowWillClose removes. Loops over them use
 * the strong references that windows() collects, so a callback that closes a window cannot destroy
 * it in mid-loop. launch goes through becomeActive and then openUrl, so a launch URL reaches a
 * delegate that is already active.
 */
#include "platform/ui/window/Application.h"

#include <algorithm>
#include <functional>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/ShadowBlurCache.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace ui {

namespace {

    void visitControllers(ViewController& controller, const std::function<void(ViewController&)>& visit)
    {
        // A visit may dismiss this controller; the strong reference keeps it alive for the reads
        // that follow.
        Ref<ViewController> protect = controller.shared_from_this();
        visit(controller);
        // The loop walks its own copy, as a visit may add or remove children.
        auto children = controller.children();
        for (auto& child : children)
            visitControllers(*child, visit);
        // Read after the visits above, so a screen presented by one of them is visited too.
        if (auto* presented = controller.presentedViewController())
            visitControllers(*presented, visit);
    }

} // namespace

Application& Application::shared()
{
    static Application application;
    return application;
}

void Application::setDelegate(Ref<ApplicationDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

bool Application::launch(const LaunchOptions& options)
{
    bool launched = true;
    if (m_delegate)
        launched = m_delegate->didFinishLaunching(*this, options);
    // A false result from the delegate does not stop the launch; it only reaches the caller.
    becomeActive();
    auto url = options.find(kLaunchOptionsUrlKey);
    // The pointer form of any_cast gives null for another type, so a URL stored as a const char*
    // is ignored instead of throwing.
    if (url != options.end()) {
        if (auto* text = std::any_cast<std::string>(&url->second))
            openUrl(*text);
    }
    return launched;
}

void Application::becomeActive()
{
    // Set before anyone is told, so isActive() is already true inside the callbacks.
    m_active = true;
    Screen::main().refreshSystemInterfaceStyle();
    for (auto& window : windows())
        window->reapplyInterfaceStyle();
    if (m_delegate)
        m_delegate->didBecomeActive(*this);
    base::NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification);
}

void Application::resignActive()
{
    // Of several calls in a row only the first notifies.
    if (!m_active)
        return;
    m_active = false;
    if (m_delegate)
        m_delegate->willResignActive(*this);
    base::NotificationCenter::defaultCenter().post(kWillResignActiveNotification);
}

bool Application::openUrl(const std::string& url)
{
    if (!m_delegate)
        return false;
    return m_delegate->openUrl(*this, url);
}

void Application::receiveMemoryWarning()
{
    // Kept offscreen memory and shadow blurs are only there to save time.
    gfx::BitmapPool::clear();
    gfx::ShadowBlurCache::shared().clear();
    if (m_delegate)
        m_delegate->didReceiveMemoryWarning(*this);
    for (auto& window : windows()) {
        if (auto* root = window->rootViewController())
            visitControllers(*root, [](ViewController& controller) { controller.didReceiveMemoryWarning(); });
    }
    base::NotificationCenter::defaultCenter().post(kDidReceiveMemoryWarningNotification);
}

void Application::terminate()
{
    // Cleared before the delegate runs, so that a refusal it makes in willTerminate is kept.
    m_terminationRefusal.reset();
    if (m_delegate)
        m_delegate->willTerminate(*this);
    base::NotificationCenter::defaultCenter().post(kWillTerminateNotification);
}

void Application::quit()
{
    if (m_quitHandler)
        m_quitHandler();
}

Application::TerminationHold Application::holdTermination()
{
    // Raised once per call, not per copy: the deleter runs when the last copy of a hold goes, even
    // though its pointer is null. Two calls give 2, and dropping both holds gives 0.
    ++*m_terminationHolds;
    // The count outlives a hold kept past the application's reset.
    return TerminationHold(nullptr, [holds = m_terminationHolds](void*) { --*holds; });
}

std::vector<Ref<Window>> Application::windows() const
{
    std::vector<Ref<Window>> result;
    for (auto& weak : m_windows) {
        if (auto window = weak.lock())
            result.push_back(std::move(window));
    }
    return result;
}

Window* Application::keyWindow() const
{
    return m_keyWindow.lock().get();
}

void Application::windowDidBecomeKey(base::PassKey<Window>, const Ref<Window>& window)
{
    // Taking the window out before adding it again avoids duplicates and moves it to the back: A,
    // B, then A again leaves B, A.
    std::erase_if(m_windows, [&](const WeakRef<Window>& weak) {
        auto locked = weak.lock();
        return !locked || locked == window;
    });
    m_windows.push_back(window);
    m_keyWindow = window;
}

void Application::windowWillClose(base::PassKey<Window>, Window& window)
{
    // Called from the window's destructor, when weak references to it have already expired.
    std::erase_if(m_windows, [&](const WeakRef<Window>& weak) {
        // For an expired window the lock is null, so the first test removes it; the address covers
        // a window still alive.
        auto locked = weak.lock();
        return !locked || locked.get() == &window;
    });
}

void Application::reset()
{
    // The hold count is left alone, because living holds still lower it when released and would
    // take a zeroed count below zero.
    m_delegate = nullptr;
    m_windows.clear();
    m_keyWindow.reset();
    m_active = false;
    m_badgeNumber = 0;
    m_terminationRefusal.reset();
    m_quitHandler = nullptr;
}

} // namespace ui

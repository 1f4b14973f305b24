#pragma once

#include <any>
#include <filesystem>
#include <map>
#include <string>

namespace ui {

class Application;

// Launch options by key; see Application for the keys.
using LaunchOptions = std::map<std::string, std::any>;

// What the app is told about its life (the platform's application delegate). Every method has a do-nothing
// default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Usually creates the window and its root screen.
    virtual bool didFinishLaunching(Application&, const LaunchOptions&) { return true; }
    virtual void didBecomeActive(Application&) { }
    virtual void willResignActive(Application&) { }
    // A URL handed to the app (its URL scheme, a link, a file hand-off); true when it was handled.
    virtual bool openUrl(Application&, const std::string& /*url*/) { return false; }
    // Whether openUrl would do anything with the URL, asked before it is handed over (by a second start, say), so
    // that what would be passed over is refused. Called on any thread once launched.
    virtual bool canOpenUrl(Application&, const std::string& /*url*/) const { return false; }
    // A push message that reached the running app (a later start forwards the one it was given): the text of its
    // payload, a JSON object.
    virtual void didReceivePush(Application&, const std::string& /*payload*/) { }
    // A file dropped on the window from the desktop (the path as the desktop gave it, not checked).
    virtual void didDropFile(Application&, const std::filesystem::path&) { }
    virtual void didReceiveMemoryWarning(Application&) { }
    virtual void willTerminate(Application&) { }
};

} // namespace ui

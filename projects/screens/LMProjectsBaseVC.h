#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/StoryboardScenes.h"
#include "platform/base/NotificationCenter.h"

// The base of every screen of the project area: the weak link to the start screen, the factory of the
// "Projects" storyboard, and notification observers that end with the screen. Main thread.
class LMProjectsBaseVC : public ui::ViewController {
public:
    static constexpr std::string_view kStoryboardName = "Projects";

    ~LMProjectsBaseVC() override;

    // The start screen, whose navigation controller receives the editing screen.
    WeakRef<ui::ViewController> parentVC;

    // A new screen of exactly the class T from "Projects", by T's class name.
    template<typename T> static Ref<T> instantiate() { return scenes::instantiate<T>(kStoryboardName); }
    template<typename T> static void registerScene() { scenes::registerScene<T>(kStoryboardName); }

protected:
    // Observes `name` on the default centre for any sender until the screen goes away.
    void observe(std::string name, std::function<void(const base::Notification&)> block);

private:
    std::vector<base::ObserverId> m_observers;
};

// Registers every screen of the project area under "Projects" (and the auto-saved popup under "PhotoEdit").
void registerProjectsScenes();

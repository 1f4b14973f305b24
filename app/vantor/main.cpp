// The vantor program: the photo, meme, sticker and collage editor.

#include "controls/LMAssetSearch.h"
#include "controls/LMMainColorPicker.h"
#include "editor/screens/EditorScreens.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/host/AppMain.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "services/LMAPIHelper.h"
#include "services/screens/OnlineMediaScreens.h"
#include "shell/AppDelegate.h"
#include "shell/screens/ShellScenes.h"
#include "text/TextModule.h"

namespace {

// The controls reach the web API through hooks, so that they do not depend on its client.
base::HookRegistrations connectControlsToServices()
{
    base::HookRegistrations hooks;
    hooks.add(controls::LMAPIHelperSeam::searchAssetList().install([](const std::string& url, const std::string& method,
                                                                       bool withToken,
                                                                       controls::LMAPIHelperSeam::Completion done) {
        services::LMAPIHelper::searchAssetList(url, method, std::nullopt, withToken, services::LMParameterEncoding::URL,
            [done](bool success, const std::optional<shell::LMAssetList>& list) {
                if (list)
                    done(success, *list);
                else
                    done(success, std::string());
            });
    }));
    hooks.add(controls::LMAPIHelperSeam::webServiceBaseUrl().install(services::LMAPIHelper::apiURL("")));
    controls::registerControlsScenes();
    return hooks;
}

} // namespace

int main(int argc, char** argv)
{
    // What the modules install for one another stays installed until the program ends.
    base::HookRegistrations hooks;
    // The shell's legacy-token exchange speaks to the web API through its client.
    hooks.add(services::LMAPIHelper::installLegacyTokenSender());
    hooks.add(connectControlsToServices());
    hooks.add(registerEditorScreens());
    registerProjectsScenes();
    hooks.add(registerMediaScreens());
    registerTextModule();
    registerOnlineMediaScreens();
    shell::screens::registerShellScenes();
    return host::appMain(argc, argv, [] { return base::makeRef<shell::AppDelegate>(); });
}

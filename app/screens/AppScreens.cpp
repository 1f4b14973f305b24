/*
 * Connects the app's modules at start: it installs the hooks through which the controls and the
 * shell reach the web API, then registers the screens of each module. Registrations that come as
 * hooks are gathered into one object and handed to the caller, who must keep it. The other
 * register calls add nothing to that object.
 */
#include "app/screens/AppScreens.h"

#include "catalogues/screens/CatalogueScreens.h"
#include "controls/LMAssetSearch.h"
#include "controls/LMMainColorPicker.h"
#include "cutout/screens/CutoutScreens.h"
#include "editor/screens/EditorScreens.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/Ref.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "services/LMAPIHelper.h"
#include "services/screens/OnlineMediaScreens.h"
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
        // The callback holds its own copy of done, so an answer may arrive after this call has
        // returned.
        services::LMAPIHelper::searchAssetList(url, method, std::nullopt, withToken, services::LMParameterEncoding::URL,
            [done](bool success, const std::optional<shell::LMAssetList>& list) {
                // Without a list, done gets an empty string while success passes through
                // unchanged, so success alone does not promise a list.
                if (list)
                    done(success, *list);
                else
                    done(success, std::string());
            });
    }));
    // The base address is worked out once, here, not at each use.
    hooks.add(controls::LMAPIHelperSeam::webServiceBaseUrl().install(services::LMAPIHelper::apiURL("")));
    controls::registerControlsScenes();
    return hooks;
}

} // namespace

base::HookRegistrations registerAppScreens()
{
    base::HookRegistrations hooks;
    // The shell's legacy-token exchange speaks to the web API through its client.
    hooks.add(services::LMAPIHelper::installLegacyTokenSender());
    hooks.add(connectControlsToServices());
    hooks.add(registerEditorScreens());
    registerProjectsScenes();
    registerMediaScreens();
    registerTextModule();
    registerOnlineMediaScreens();
    hooks.add(registerCatalogueScreens());
    hooks.add(registerCutoutScreens());
    shell::screens::registerShellScenes();
    return hooks;
}

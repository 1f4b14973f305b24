// The vantor program: the photo, meme, sticker and collage editor.

#include "controls/LMAssetSearch.h"
#include "controls/LMMainColorPicker.h"
#include "editor/screens/EditorScreens.h"
#include "platform/base/Ref.h"
#include "platform/host/AppMain.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "services/LMAPIHelper.h"
#include "shell/AppDelegate.h"
#include "shell/screens/ShellScenes.h"
#include "text/TextModule.h"

namespace {

// The controls reach the web API through slots, so that they do not depend on its client.
void connectControlsToServices()
{
    controls::LMAPIHelperSeam::searchAssetList() = [](const std::string& url, const std::string& method, bool withToken,
                                                       controls::LMAPIHelperSeam::Completion done) {
        services::LMAPIHelper::searchAssetList(url, method, std::nullopt, withToken, services::LMParameterEncoding::URL,
            [done](bool success, const std::optional<shell::LMAssetList>& list) {
                if (list)
                    done(success, *list);
                else
                    done(success, std::string());
            });
    };
    controls::LMAPIHelperSeam::webServiceBaseUrl() = services::LMAPIHelper::apiURL("");
    controls::registerControlsScenes();
}

} // namespace

int main(int argc, char** argv)
{
    // The shell's legacy-token exchange speaks to the web API through its client.
    services::LMAPIHelper::installLegacyTokenSender();
    connectControlsToServices();
    // The editor's hooks stay installed until the program ends.
    auto editorHooks = registerEditorScreens();
    registerProjectsScenes();
    registerTextModule();
    shell::screens::registerShellScenes();
    return host::appMain(argc, argv, [] { return base::makeRef<shell::AppDelegate>(); });
}

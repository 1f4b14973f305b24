#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/cloud/Forward.h"
#include "shell/AlertRequest.h"
#include "shell/AppEnumerations.h"

namespace ui {
class View;
class ViewController;
}

namespace shell {

// The edition's app link and its share sheet. Main thread.
class MNAppData {
public:
    MNAppData() = delete;

    // The flagship and meme editions share their web sites; every other edition its store page, whose
    // host comes from the remote configuration ("app_store_host"). None when that makes no valid URL.
    static std::optional<std::string> appLink(LM_APP_TARGET, cloud::RemoteConfig&);
    // Shows the share sheet with the app link from `screen`; on a pad as a popover from `anchor`. Without a
    // link, an alert says the store page is not set up.
    static void shareApp(ui::ViewController& screen, const Ref<ui::View>& anchor);
    static void shareApp(ui::ViewController& screen, const Ref<ui::View>& anchor, LM_APP_TARGET, cloud::RemoteConfig&);
    // "<what> needs the app store's address ...": where it is set, for a share or rating that cannot go.
    static AlertRequest storePageMissingAlert(std::string_view what);
};

} // namespace shell

/*
 * Works out the address that stands for the running edition and offers it in a share sheet. The
 * short shareApp() fills in the current edition and the shared remote configuration, then calls
 * the long one, which asks appLink() for the address. Without one the person gets
 * storePageMissingAlert() and no sheet is built.
 */
#include "shell/MNAppData.h"

#include "platform/base/Url.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/ShareSheet.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"

namespace shell {

std::optional<std::string> MNAppData::appLink(LM_APP_TARGET target, cloud::RemoteConfig& remoteConfig)
{
    std::string link;
    auto raw = rawValue(target);
    if (raw == "Lumetto")
        link = kMakerWebSiteURL;
    else if (raw == "meme")
        link = kMemeEditionWebSiteURL;
    else
        link = "https://" + remoteConfig.stringValue("app_store_host") + "/us/app/id" + mAppStoreID;
    auto url = base::Url::parse(link);
    if (!url || !url->host() || url->host()->empty())
        return std::nullopt;
    return url->absoluteString();
}

void MNAppData::shareApp(ui::ViewController& screen, const Ref<ui::View>& anchor)
{
    shareApp(screen, anchor, AppData::shared().appTarget, cloud::RemoteConfig::shared());
}

void MNAppData::shareApp(
    ui::ViewController& screen, const Ref<ui::View>& anchor, LM_APP_TARGET target, cloud::RemoteConfig& remoteConfig)
{
    auto link = appLink(target, remoteConfig);
    if (!link) {
        presentAlertController(&screen, storePageMissingAlert("Sharing the app"));
        return;
    }
    auto sheet = ui::ShareSheet::create({ ui::ShareItem::link(*link) });
    if (ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Pad) {
        // The popover style is set before the popover controller is asked for, since that
        // controller belongs to this style. The anchor tells the popover where to point.
        sheet->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        if (auto* popover = sheet->popoverPresentationController())
            popover->setSourceView(anchor);
    }
    screen.present(std::move(sheet), true);
}

AlertRequest MNAppData::storePageMissingAlert(std::string_view what)
{
    AlertRequest alert;
    alert.title = "Store Not Set Up";
    // `what` opens the sentence, so it must be a capitalised singular phrase, as in "Sharing the
    // app needs the app store's address".
    alert.message = std::string(what)
        + " needs the app store's address, which is not set up. Set it as \"app_store_host\" in remote-config.json "
          "in the Vantor data folder.";
    alert.actions.push_back({ "OK", AlertRequest::Action::Style::Default, nullptr });
    return alert;
}

} // namespace shell

#include "editor/collage/LMCollageListBaseVC.h"

#include <algorithm>

#include "editor/LMProgressHUD.h"
#include "editor/collage/LMCollageUtils.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"

namespace {

std::string stringOr(const base::Json* object, std::string_view key, std::string fallback)
{
    if (!object)
        return fallback;
    auto* value = base::member(*object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

std::int64_t integerOr(const base::Json* object, std::string_view key, std::int64_t fallback)
{
    if (!object)
        return fallback;
    auto* value = base::member(*object, key);
    return value && value->is_number_integer() ? value->get<std::int64_t>() : fallback;
}

bool flagOf(const base::Json* object, std::string_view key)
{
    if (!object)
        return false;
    auto* value = base::member(*object, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool listContains(const base::Json* object, std::string_view key, int number)
{
    if (!object)
        return false;
    auto* value = base::member(*object, key);
    if (!value || !value->is_array())
        return false;
    for (const auto& entry : *value) {
        if (entry.is_number_integer() && entry.get<std::int64_t>() == number)
            return true;
    }
    return false;
}

}

LMCollageListBaseVC::CollageEditorFactory& LMCollageListBaseVC::collageEditorFactory()
{
    static CollageEditorFactory factory;
    return factory;
}

std::string LMCollageListBaseVC::itemNumberText(int number, int digits)
{
    // Digit counts beyond any item number would only pad; they are kept to a sane width.
    digits = std::clamp(digits, 0, 16);
    auto format = base::formatted("%%0%dd", digits);
    return base::formatted(format.c_str(), number);
}

LMCollageAddresses LMCollageListBaseVC::collageAddresses(
    const base::Url& baseURL, int index, const base::Json* categoryInfo)
{
    auto prefix = stringOr(categoryInfo, "PathPrefix", "collage");
    auto digits = static_cast<int>(integerOr(categoryInfo, "PathDigits", 0));
    auto path = stringOr(categoryInfo, "Path", "");
    auto name = prefix + itemNumberText(index, digits);
    auto base = baseURL.absoluteString();
    return { base + path + name + ".svg", base + path + name + ".png" };
}

std::optional<base::Url> LMCollageListBaseVC::collageThumbnailURL(
    int index, const base::Json* categoryInfo, const std::optional<base::Url>& baseURL)
{
    if (!categoryInfo || !baseURL)
        return std::nullopt;
    auto name = stringOr(categoryInfo, "ThumbnailPrefix", "thumb")
        + itemNumberText(index, static_cast<int>(integerOr(categoryInfo, "ThumbnailDigits", 1))) + "."
        + stringOr(categoryInfo, "ThumbnailExt", "png");
    return baseURL->appendingPathComponent(stringOr(categoryInfo, "Path", "")).appendingPathComponent(name);
}

base::Json LMCollageListBaseVC::collageInfo(
    int index, const base::Json* categoryInfo, const LMCollageAddresses& addresses)
{
    base::Json information = base::Json::object();
    bool hasBackground = flagOf(categoryInfo, "HasBackground");
    if (hasBackground)
        information["SVG_BACKGROUND_PATH"] = addresses.background;
    bool editable = flagOf(categoryInfo, "isRectangle") && !listContains(categoryInfo, "nonRectangle", index);
    information["SVG_EDIT_LAYOUT"] = editable;
    information["icon"] = addresses.svg;
    information["HasBackground"] = hasBackground;
    information["key"] = std::to_string(index) + stringOr(categoryInfo, "Name", "");
    information["src"] = addresses.svg;
    return information;
}

std::optional<base::Url> LMCollageListBaseVC::catalogueBaseURLForTesting(
    const base::Json& assets, const std::string& catalogueKey)
{
    auto cdn = stringOr(&assets, "CDNPath", "");
    auto url = base::Url::parse(cdn);
    auto* catalogue = base::member(assets, catalogueKey);
    if (!url || !catalogue || !catalogue->is_object())
        return std::nullopt;
    return url->appendingPathComponent(stringOr(catalogue, "Path", ""), true);
}

void LMCollageListBaseVC::openCollage(int index, const base::Json* categoryInfo)
{
    if (!collageBaseURL)
        return;
    auto addresses = collageAddresses(*collageBaseURL, index, categoryInfo);
    base::log("svg path : ", addresses.svg);
    auto information = collageInfo(index, categoryInfo, addresses);
    if (information.contains("SVG_BACKGROUND_PATH"))
        base::log("svg background : ", addresses.background);
    shell::logCollage(stringOr(categoryInfo, "PathPrefix", "collage")
            + itemNumberText(index, static_cast<int>(integerOr(categoryInfo, "PathDigits", 0))),
        stringOr(categoryInfo, "Name", ""));
    if (!base::Url::parse(addresses.svg))
        return;
    WeakRef<ui::ViewController> weak = shared_from_this();
    openCollage(addresses.svg, std::move(information), weak, [](ui::ViewController& screen, const base::Json& opened) {
        static_cast<LMCollageListBaseVC&>(screen).pushEditor(opened);
    });
}

void LMCollageListBaseVC::openCollage(const std::string& svgAddress, base::Json information,
    const WeakRef<ui::ViewController>& presenter, OpenLayout open)
{
    LMProgressHUD::show();
    LMCollageUtils::loadSVG(svgAddress,
        [presenter, information = std::move(information), open = std::move(open)](
            bool, std::optional<std::string> data) mutable {
            LMProgressHUD::dismiss();
            auto screen = presenter.lock();
            if (!screen)
                return;
            if (!data) {
                auto alert = ui::AlertController::create(
                    std::string("Sorry!"), std::string("Cannot load collage layout. Try again later"));
                alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
                screen->present(alert, true);
                return;
            }
            information["SVG_DATA"] = std::move(*data);
            open(*screen, information);
        });
}

void LMCollageListBaseVC::pushEditor(const base::Json& information)
{
    if (fromChangeLayoutFlag) {
        returnToEditor(information);
        return;
    }
    auto* navigation = navigationController();
    auto& factory = collageEditorFactory();
    if (!navigation || !factory)
        return;
    if (auto editor = factory(information))
        navigation->pushViewController(editor, true);
}

void LMCollageListBaseVC::returnToEditor(const base::Json& information)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    for (const auto& screen : navigation->viewControllers()) {
        auto* receiver = dynamic_cast<LMCollageLayoutReceiver*>(screen.get());
        if (!receiver)
            continue;
        receiver->changeCollageLayout(information);
        navigation->popToViewController(*screen, true);
        return;
    }
}

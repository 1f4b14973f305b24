/*
 * Connects the template chooser and the graphic category rows to the rest of the app through
 * registries, so callers reach them by scene name or hook instead of by concrete class.
 * Registration adds the chooser's scene, then four hooks: applying inputs to a chooser, searching
 * in one, building a graphic category row, and opening a template category's list. A row built
 * here reports its picks to the hosting screen if that screen implements the row's delegate, and
 * otherwise to a handler that the row owns and that reaches the screen weakly.
 */
#include "catalogues/screens/CatalogueScreenGroups.h"

#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "catalogues/screens/LMTemplatesVC.h"
#include "controls/LMListRows.h"
#include "platform/base/Log.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "shell/LMGraphicListInputs.h"
#include "shell/LMTemplatesSearchInput.h"

namespace {

constexpr const char* kGraphicListStoryboard = "PhotoEdit";
constexpr const char* kGraphicListClass = "LMGraphicListVC";

// The home's side of its graphic category rows: a picked graphic starts a new design with it; "See all"
// opens the category's graphic list.
class HomeGraphicCategoryDelegate final : public shell::LMGraphicCategoryCellDelegate {
public:
    explicit HomeGraphicCategoryDelegate(ui::ViewController& home)
        : m_home(std::static_pointer_cast<ui::ViewController>(home.shared_from_this()))
    {
    }

    void onSeeAllGraphics(const shell::LMAssetList& list, const std::optional<std::string>& name,
        const std::optional<std::string>& tag) override
    {
        auto home = m_home.lock();
        auto storyboard = ui::Storyboard::named(kGraphicListStoryboard);
        auto screen = storyboard ? storyboard->instantiateViewController(kGraphicListClass) : nullptr;
        // A missing storyboard, a missing scene and a screen without the input interface all leave
        // `receiver` null, so the one check below covers the three.
        auto* receiver = dynamic_cast<shell::LMGraphicListInputReceiver*>(screen.get());
        if (!receiver) {
            base::log("LMHome: the graphic list (LMGraphicListVC) is not registered; nothing was opened");
            return;
        }
        shell::LMGraphicListInputs inputs;
        inputs.graphicList = list;
        inputs.graphicCategoryName = name;
        inputs.searchTag = tag.value_or("");
        inputs.isFromStartPage = true;
        // Inputs go in before the push, so the list has its category and search word by the time
        // it is shown. If the home is gone or has no navigation controller, the new screen is
        // dropped unshown.
        receiver->applyGraphicListInputs(inputs);
        if (auto* navigation = home ? home->navigationController() : nullptr)
            navigation->pushViewController(screen, true);
    }

    void onSelectGraphic(const std::string& url, bool isColored) override
    {
        if (auto home = m_home.lock())
            shell::AppData::shared().openGraphicEditor(url, isColored, std::nullopt, home->navigationController());
    }

private:
    // Weak because the row owns this handler: a strong reference would let a row keep its screen
    // alive.
    WeakRef<ui::ViewController> m_home;
};

Ref<ui::TableViewCell> makeGraphicCategoryRow(
    ui::TableView&, const controls::LMHomeRowRegistry::RemoteCategory& category, ui::ViewController& home)
{
    // The category is a variant and this maker handles just the asset alternative; for another it
    // returns no row.
    auto* assets = std::get_if<shell::LMAssetCategory>(&category);
    if (!assets)
        return nullptr;
    auto row = LMGraphicCategoryCell::create();
    // A screen without list modes leaves the row's flags at their defaults.
    if (auto* list = dynamic_cast<controls::LMHomeListModes*>(&home)) {
        row->isFromStartPage = true;
        row->isGraphicMode = list->listsGraphics();
        row->updateTitleColor();
        row->isMemeMode = list->listsMemes();
    }
    // A screen that lists such rows itself (the sticker catalogue) takes their picks; the home's rows get the
    // home's handler.
    auto screen = std::static_pointer_cast<ui::ViewController>(home.shared_from_this());
    if (auto own = std::dynamic_pointer_cast<shell::LMGraphicCategoryCellDelegate>(screen)) {
        row->delegate = own;
    } else {
        // The handler has no other owner here, so the row keeps it in `ownedDelegate` for as long
        // as it needs it.
        row->ownedDelegate = base::makeRef<HomeGraphicCategoryDelegate>(home);
        row->delegate = row->ownedDelegate;
    }
    row->configure(*assets);
    return row;
}

} // namespace

base::HookRegistrations registerTemplateChooserScreens()
{
    ui::Storyboard::registerScene(std::string(LMTemplatesVC::kStoryboardName), std::string(LMTemplatesVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMTemplatesVC>()); });
    using Input = shell::LMTemplatesSearchInput;
    base::HookRegistrations hooks;
    hooks.add(Input::applier().install([](ui::ViewController& screen, bool isMemeMode, const std::string& word) {
        if (auto* chooser = dynamic_cast<LMTemplatesVC*>(&screen))
            chooser->applyInputs(
                { .isMemeMode = isMemeMode, .templateCategory = std::nullopt, .templateSearchWord = word });
    }));
    // False tells the caller that the screen is not a template chooser and the word was not
    // searched.
    hooks.add(Input::searcher().install([](ui::ViewController& screen, const std::string& word) {
        auto* chooser = dynamic_cast<LMTemplatesVC*>(&screen);
        if (!chooser)
            return false;
        chooser->search(word);
        return true;
    }));
    hooks.add(controls::LMHomeRowRegistry::registerGraphicCategoryRow(makeGraphicCategoryRow));
    hooks.add(LMTemplateCategoryCell::templateListOpener().install(
        [](ui::ViewController& home, const shell::LMTemplateCategory& category, bool isMemeMode) {
            auto chooser = LMTemplatesVC::instantiate();
            if (!chooser)
                return;
            chooser->applyInputs(
                { .isMemeMode = isMemeMode, .templateCategory = category, .templateSearchWord = std::nullopt });
            // `home` can be the navigation controller itself; asking it for its own navigation
            // controller would look one level too high, so the cast comes first.
            auto* navigation = dynamic_cast<ui::NavigationController*>(&home);
            if (!navigation)
                navigation = home.navigationController();
            if (navigation)
                navigation->pushViewController(chooser, true);
        }));
    return hooks;
}

/*
 * Drives the template chooser for tests. The fixture registers the screens, opens a chooser with
 * given inputs, switches it between sources and clears everything away again, while the free
 * functions read what is on show. Which source is visible is worked out from the grids' hidden
 * flags, not from the picker's selection, so the two can be checked against each other.
 */
#include "TemplateChooserTestSupport.h"

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/lists/TableView.h"
#include "tests/support/ViewById.h"

namespace catalogues_testing {

ui::SearchBar& searchBarOf(LMTemplatesVC& screen)
{
    return testing_support::viewById<ui::SearchBar>(screen, "mSearchBar");
}

ui::View& suggestionsOf(LMTemplatesVC& screen)
{
    return testing_support::viewById(screen, "viewSearchResult");
}

ui::TableView& suggestionTableOf(LMTemplatesVC& screen)
{
    return testing_support::viewById<ui::TableView>(screen, "tblSearchResult");
}

LM_DESIGN_SOURCE shownSource(LMTemplatesVC& screen)
{
    // Climbs from the grid to the screen's root view, so a hidden container counts as much as a
    // hidden grid. The root's own flag is not looked at.
    auto onShow = [&](const ui::View& grid) {
        for (auto* view = &grid; view && view != &screen.view(); view = view->superview()) {
            if (view->isHidden())
                return false;
        }
        return true;
    };
    auto shown = LM_DESIGN_SOURCE::_NONE;
    for (auto source : screen.mTools) {
        auto grid = screen.gridOf(source);
        if (!grid || !onShow(*grid))
            continue;
        if (shown != LM_DESIGN_SOURCE::_NONE)
            return LM_DESIGN_SOURCE::_NONE;
        shown = source;
    }
    return shown;
}

size_t itemCount(LMTemplatesVC& screen, LM_DESIGN_SOURCE source)
{
    auto grid = screen.gridOf(source);
    return grid ? grid->numberOfItems(0) : 0;
}

TemplateChooserTest::TemplateChooserTest()
{
    screens = registerTemplateChooserScreens();
}

Ref<LMTemplatesVC> TemplateChooserTest::openChooser(const std::optional<std::string>& word, bool memeMode)
{
    auto screen = LMTemplatesVC::instantiate();
    EXPECT_TRUE(screen);
    if (!screen)
        return nullptr;
    screen->applyInputs({ .isMemeMode = memeMode, .templateCategory = std::nullopt, .templateSearchWord = word });
    push(screen);
    return screen;
}

void TemplateChooserTest::showSource(LMTemplatesVC& screen, LM_DESIGN_SOURCE source)
{
    // Lets an earlier load finish before the selection changes. The wait after the selection is
    // the one whose result is checked.
    waitFor([] { return !kit::ProgressHud::isVisible(); });
    for (size_t i = 0; i < screen.mTools.size(); ++i) {
        if (screen.mTools[i] == source)
            testing_support::viewById<controls::WheelPickerView>(screen, "toolPickerView")
                .selectItem(i, false, true, false);
    }
    EXPECT_EQ(shownSource(screen), source);
    EXPECT_TRUE(waitFor([] { return !kit::ProgressHud::isVisible(); }));
}

void TemplateChooserTest::closeAll()
{
    // The records are cleared last, so whatever the drain and the half second of host time add to
    // them is wiped too.
    kit::ProgressHud::dismiss();
    drain();
    navigation->setViewControllers({ home }, false);
    host->advance(0.5);
    opened.clear();
    alerts.clear();
    analytics->clear();
}

base::Json TemplateChooserTest::lastEvent(const std::string& name) const
{
    base::Json found;
    // Runs to the end without stopping, so a later event of the same name overwrites an earlier
    // one.
    for (auto& event : analytics->events()) {
        if (event.name == name)
            found = event.parameters;
    }
    return found;
}

} // namespace catalogues_testing

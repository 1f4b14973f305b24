#pragma once

#include <string>

#include "catalogues/screens/LMTemplatesVC.h"
#include "platform/base/Hook.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"

namespace ui {
class TableView;
}

namespace catalogues_testing {

// The chooser's search bar, its suggestion panel and the panel's table, found by their ids.
ui::SearchBar& searchBarOf(LMTemplatesVC&);
ui::View& suggestionsOf(LMTemplatesVC&);
ui::TableView& suggestionTableOf(LMTemplatesVC&);
// The source whose grid is on show (none while no grid or more than one is).
LM_DESIGN_SOURCE shownSource(LMTemplatesVC&);
// How many items the source's grid lists.
size_t itemCount(LMTemplatesVC&, LM_DESIGN_SOURCE);

// The online screens' fixture with the template chooser registered on its storyboard.
class TemplateChooserTest : public services_testing::OnlineScreensTest {
protected:
    TemplateChooserTest();

    // A chooser for the search word (none: the first content is the featured templates), pushed and shown.
    Ref<LMTemplatesVC> openChooser(const std::optional<std::string>& word, bool memeMode = false);
    // Selects the picker's item for the source and waits until the source's first answer has been taken in.
    void showSource(LMTemplatesVC&, LM_DESIGN_SOURCE);
    // Back to the plain home, the HUD gone.
    void closeAll();
    // The parameters of the last analytics event of that name (null when none was sent).
    base::Json lastEvent(const std::string& name) const;

    base::HookRegistrations screens;
};

} // namespace catalogues_testing

#include "TemplateChooserTestSupport.h"

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "platform/kit/ProgressHud.h"

namespace catalogues_testing {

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
    screen->templateSearchWord = word;
    screen->isMemeMode = memeMode;
    push(screen);
    return screen;
}

void TemplateChooserTest::showSource(LMTemplatesVC& screen, LM_DESIGN_SOURCE source)
{
    waitFor([] { return !kit::ProgressHud::isVisible(); });
    for (size_t i = 0; i < screen.mTools.size(); ++i) {
        if (screen.mTools[i] == source)
            screen.toolPickerView.lock()->selectItem(i, false, true, false);
    }
    EXPECT_EQ(screen.mSelectedSource, source);
    EXPECT_TRUE(waitFor([] { return !kit::ProgressHud::isVisible(); }));
}

void TemplateChooserTest::closeAll()
{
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
    for (auto& event : analytics->events()) {
        if (event.name == name)
            found = event.parameters;
    }
    return found;
}

} // namespace catalogues_testing

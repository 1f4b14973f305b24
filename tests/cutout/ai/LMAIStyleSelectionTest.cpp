#include <gtest/gtest.h>

#include "cutout/LMAIGeneration.h"
#include "cutout/screens/LMAICreateVC.h"
#include "cutout/screens/LMAIStyleListVC.h"

namespace {

shell::LMTemplate style(const std::string& id)
{
    shell::LMTemplate item;
    item.templateID = id;
    item.caption = "Style " + id;
    return item;
}

TEST(LMAIStyleSelectionTest, PickedStyleTakesItsPlaceInTheStrip)
{
    struct Case {
        const char* name;
        std::optional<std::string> picked;
        std::vector<std::string> strip;
        bool selected;
    };
    const Case cases[] = {
        { "in the strip stays in place", "2", { "1", "2", "3" }, true },
        { "not in the strip comes first", "9", { "9", "1", "2", "3" }, true },
        { "none clears the selection", std::nullopt, { "1", "2", "3" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = base::makeRef<LMAICreateVC>();
        screen->mAIStyles = shell::LMTemplateList { { style("1"), style("2"), style("3") } };
        screen->newStyle = style("8");
        auto picker = base::makeRef<ui::ViewController>();
        screen->didSelectStyle(*picker, c.picked ? std::optional(style(*c.picked)) : std::nullopt);
        std::vector<std::string> strip;
        for (size_t i = 0; screen->styleAtIndex(i); ++i)
            strip.push_back(screen->styleAtIndex(i)->templateID);
        EXPECT_EQ(c.strip, strip);
        EXPECT_EQ(c.selected, screen->mSelectedStyle.has_value());
        EXPECT_EQ(c.picked.has_value() ? "a dog in the style of Style " + *c.picked : "a dog",
            cutout::composePrompt(services::LMAICreateMode::standard, "a dog",
                screen->mSelectedStyle ? screen->mSelectedStyle->caption : ""));
    }
}

TEST(LMAIStyleSelectionTest, PickerCellsByWidthAndColumns)
{
    EXPECT_EQ((gfx::Size { 187, 232 }), LMAIStyleListVC::itemSize(390, 2));
    EXPECT_EQ((gfx::Size { 198, 243 }), LMAIStyleListVC::itemSize(820, 4));
}

} // namespace

/*
 * Follows a style from a tap or the picker to the strip, the selection and the prompt, and checks
 * the haptic and the picker's cell sizes. Screens are made directly and given their styles by
 * hand, so no template list has to be loaded. The haptic generator is shared by the three screens,
 * which is why taps are counted as a difference.
 */
#include <functional>

#include <gtest/gtest.h>

#include "cutout/LMAIGeneration.h"
#include "cutout/screens/LMAICreateStickerVC.h"
#include "cutout/screens/LMAICreateVC.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/LMTapticEngine.h"

namespace {

// The id identifies a style in the strip, while the caption is what reaches the prompt; id "9"
// gives "Style 9".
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
        // Stands for a style left by an earlier pick. No expected strip contains "8", so each
        // outcome, even picking none, has to drop it.
        screen->newStyle = style("8");
        auto picker = base::makeRef<ui::ViewController>();
        screen->didSelectStyle(*picker, c.picked ? std::optional(style(*c.picked)) : std::nullopt);
        std::vector<std::string> strip;
        // Relies on styleAtIndex giving an empty result just past the last style; that ends the
        // loop.
        for (size_t i = 0; screen->styleAtIndex(i); ++i)
            strip.push_back(screen->styleAtIndex(i)->templateID);
        EXPECT_EQ(c.strip, strip);
        EXPECT_EQ(c.selected, screen->mSelectedStyle.has_value());
        // Picking "9" must give "a dog in the style of Style 9"; with no selection the empty style
        // leaves "a dog" alone.
        EXPECT_EQ(c.picked.has_value() ? "a dog in the style of Style " + *c.picked : "a dog",
            cutout::composePrompt(services::LMAICreateMode::standard, "a dog",
                screen->mSelectedStyle ? screen->mSelectedStyle->caption : ""));
    }
}

// A device that gives touch feedback feels every tap on a style, chosen or let go, wherever it is tapped.
TEST(LMAIStyleSelectionTest, EveryStyleTapPlaysTheSelectionHaptic)
{
    const shell::LMTemplateList styles { { style("1"), style("2") } };
    auto grid = ui::CollectionView::create({ 0, 0, 320, 200 }, ui::CollectionViewFlowLayout::create());
    struct Case {
        const char* name;
        std::function<void(size_t item)> tap;
    };
    auto create = base::makeRef<LMAICreateVC>();
    auto sticker = base::makeRef<LMAICreateStickerVC>();
    auto picker = base::makeRef<LMAIStyleListVC>();
    for (LMAIPromptVC* screen : { static_cast<LMAIPromptVC*>(create.get()), static_cast<LMAIPromptVC*>(sticker.get()) })
        screen->mAIStyles = styles;
    picker->mAIStyles = styles;
    const Case cases[] = {
        { "image screen's strip", [&](size_t item) { create->tapStyle(item); } },
        { "sticker screen's strip", [&](size_t item) { sticker->tapStyle(item); } },
        { "style picker's grid",
            [&](size_t item) {
                picker->collectionViewDidSelectItem(*grid, { item, 0 });
            } },
    };
    auto& haptic = *shell::LMTapticEngine::selection().generator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, because the taps of earlier cases stay in the count.
        auto before = haptic.selectionCountForTesting();
        c.tap(0);
        c.tap(1);
        // The second tap on the same style lets it go, and that has to play the haptic too.
        c.tap(1);
        EXPECT_EQ(haptic.selectionCountForTesting(), before + 3) << "chosen, another chosen, let go";
    }
}

TEST(LMAIStyleSelectionTest, PickerCellsByWidthAndColumns)
{
    // Both heights are the width plus 45. Two cells of 187 take 374 of 390, and four of 198 take
    // 792 of 820.
    EXPECT_EQ((gfx::Size { 187, 232 }), LMAIStyleListVC::itemSize(390, 2));
    EXPECT_EQ((gfx::Size { 198, 243 }), LMAIStyleListVC::itemSize(820, 4));
}

} // namespace

// The SVG recolouring panel on an image object: the colours it lists, the colour panel it opens, and what a
// chosen colour does to the object's text and picture.
#include <gtest/gtest.h>

#include "catalogues/screens/LMSVGColorVC.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "shell/HexColor.h"
#include "tests/catalogues/graphics/GraphicsTestSupport.h"
#include "tests/controls/ToolBarGridCheck.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

constexpr const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                             R"(<rect width="20" height="20" fill="#ff0000"/>)"
                             R"(<rect x="20" width="20" height="20" fill="#FF000080" stroke="#fff"/>)"
                             R"(<circle cx="10" cy="10" r="4" fill="#ff0000" stroke="#ffffff"/></svg>)";

class LMSVGColorVCTest : public graphics_testing::GraphicsScreenTest {
protected:
    LMSVGColorVCTest() { controls::registerControlsScenes(); }

    Ref<LMSVGColorVC> open(std::optional<std::string> svg)
    {
        object = LMImageObjectView::create({ 0, 0, 100, 50 });
        object->svgData = std::move(svg);
        auto panel = controls::LMToolBaseVC::instantiate<LMSVGColorVC>(LMSVGColorVC::kClassName);
        panel->setSvgObjForTesting(object);
        navigation().pushViewController(panel, false);
        host->settle();
        return panel;
    }

    // Chooses the entry, then the colour in the colour panel it opened.
    void choose(LMSVGColorVC& panel, size_t row, gfx::Color color)
    {
        panel.collectionViewDidSelectItem(viewById<ui::CollectionView>(panel, "colorCollectionView"), { 0, row });
        host->settle();
        auto* picker = dynamic_cast<controls::LMMainColorPicker*>(navigation().topViewController());
        ASSERT_TRUE(picker) << "the colour panel is pushed";
        EXPECT_EQ(picker->orgColor, shell::colorFromHexString((*panel.arrayColors)[row]));
        picker->eyeDropperDidPickColor(color);
        navigation().popViewController(false);
        host->settle();
    }

    Ref<LMImageObjectView> object;
};

TEST_F(LMSVGColorVCTest, ListsWholeColoursAndReplacesOnlyTheChosenOne)
{
    auto panel = open(kSvg);
    ASSERT_TRUE(panel->arrayColors);
    EXPECT_EQ(*panel->arrayColors, (std::vector<std::string> { "#ff0000", "#FF000080", "#fff", "#ffffff" }));
    EXPECT_EQ(viewById<ui::CollectionView>(*panel, "colorCollectionView").numberOfItems(0), 4u);

    // "#fff" changes; "#ffffff" keeps its text.
    choose(*panel, 2, gfx::Color(0, 0, 1, 1));
    ASSERT_TRUE(object->svgData);
    EXPECT_NE(object->svgData->find(R"(stroke="#0000FF")"), std::string::npos);
    EXPECT_NE(object->svgData->find(R"(stroke="#ffffff")"), std::string::npos);
    EXPECT_EQ(*panel->arrayColors, (std::vector<std::string> { "#ff0000", "#FF000080", "#0000FF", "#ffffff" }));
    ASSERT_TRUE(object->image()) << "the sticker is drawn again from its text";

    // An eight-digit colour is replaced whole, as six digits; changing it again leaves no digits behind.
    choose(*panel, 1, gfx::Color(0, 0.5, 0, 0.5));
    EXPECT_EQ(*panel->arrayColors, (std::vector<std::string> { "#ff0000", "#007F00", "#0000FF", "#ffffff" }));
    choose(*panel, 1, gfx::Color(1, 1, 0, 1));
    EXPECT_NE(object->svgData->find(R"(fill="#FFFF00" stroke)"), std::string::npos);

    // Both "#ff0000" go; the new colour takes the place of the first.
    choose(*panel, 0, gfx::Color(0, 0, 1, 1));
    EXPECT_EQ(*panel->arrayColors, (std::vector<std::string> { "#0000FF", "#FFFF00", "#ffffff" }));
    EXPECT_EQ(panel->changedColor, gfx::Color(0, 0, 1, 1));

    // The kept row now lies past the shorter list: a further colour changes nothing.
    panel->selectedIndexPath = ui::IndexPath { 0, 3 };
    auto before = *object->svgData;
    panel->applyPickedColor(gfx::Color::black());
    EXPECT_EQ(*object->svgData, before);
}

TEST_F(LMSVGColorVCTest, ColoursLieOnTheToolBarGrid)
{
    auto panel = open(kSvg);
    controls::testing::expectOneRowToolBarGrid(viewById<ui::CollectionView>(*panel, "colorCollectionView"), 4);
}

TEST_F(LMSVGColorVCTest, NoObjectNoTextOrNoUtf8ListsNothing)
{
    const std::optional<std::string> texts[]
        = { std::nullopt, std::string(), std::string("<svg fill=\"#fff\"\xC3\x28") };
    for (const auto& text : texts) {
        auto panel = open(text);
        ASSERT_TRUE(panel->arrayColors);
        EXPECT_TRUE(panel->arrayColors->empty());
        panel->collectionViewDidSelectItem(viewById<ui::CollectionView>(*panel, "colorCollectionView"), { 0, 0 });
        host->settle();
        EXPECT_EQ(navigation().topViewController(), panel.get()) << "nothing to choose";
        navigation().popViewController(false);
        host->settle();
    }
}

} // namespace

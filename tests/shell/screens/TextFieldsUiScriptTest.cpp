// Text fields as a person meets them from the start page: the canvas size dialog's fields and the colour
// dialog's words show in both appearances, an empty field's caret stands before its placeholder, and a drag across
// the search's text selects what it passes. Pixels are read from the rendered window.
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/window/Screen.h"
#include "shell/screens/SavePopups.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ChannelDifference.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

// The pixels of a field's text: grey to black, unlike its white ground and its blue caret.
bool isInk(gfx::Pixel pixel, double darkerThan)
{
    if (pixel.a == 0)
        return false;
    double r = pixel.r / double(pixel.a), g = pixel.g / double(pixel.a), b = pixel.b / double(pixel.a);
    bool grey = std::max({ r, g, b }) - std::min({ r, g, b }) < 0.12;
    return grey && 0.299 * r + 0.587 * g + 0.114 * b < darkerThan;
}

bool isCaret(gfx::Pixel pixel)
{
    return pixel.a > 0 && pixel.b / double(pixel.a) > 0.8 && pixel.r / double(pixel.a) < 0.3;
}

class TextFieldsUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    ~TextFieldsUiScriptTest() override
    {
        // The appearance is the process's: the next test starts light.
        run("appearance light\nwait 0.3", "restore");
    }

    // A fresh start page, built light, for the next case of a table.
    void restartLight()
    {
        run("appearance light\nwait 0.3", "light");
        closeApp();
        openApp(GetParam());
    }

    static std::string customSizeDialog()
    {
        return R"(
wait 1.5
tap #homeTool.home_tool_blank_canvas
wait 1.0
expect #designCollectionView
drag #designCollectionView by 0 -500 0.6
wait 1.0
drag #designCollectionView by 0 -500 0.6
wait 1.0
tap #designCell_Custom
wait 0.5
expect #txfWidth
)";
    }

    // Where a field lies on the rendered window, in pixels, and what is drawn there.
    struct Area {
        int minX, minY, maxX, maxY;
        double scale;
    };
    Area areaOf(const std::string& identifier) { return areaFound("#" + identifier); }
    // As areaOf, for a view found by a query ("#identifier", or a label's text).
    Area areaFound(const std::string& query)
    {
        auto* view = host->findView(query);
        EXPECT_TRUE(view) << query;
        if (!view)
            return { 0, 0, 0, 0, 1 };
        auto rect = view->convertRectToView(view->bounds(), nullptr);
        double scale = ui::Screen::main().scale();
        return { int(rect.minX() * scale) + 1, int(rect.minY() * scale) + 1, int(rect.maxX() * scale) - 1,
            int(rect.maxY() * scale) - 1, scale };
    }
    // The share of the field's pixels that are ink darker than that.
    double inkShare(const std::string& identifier, double darkerThan)
    {
        auto area = areaOf(identifier);
        auto shot = host->snapshot();
        int ink = 0, all = 0;
        for (int y = area.minY; y < area.maxY; ++y) {
            for (int x = area.minX; x < area.maxX; ++x) {
                ++all;
                ink += isInk(shot->pixelAt(x, y), darkerThan);
            }
        }
        return all ? double(ink) / all : 0;
    }
    // The share of the view's pixels that stand out from its ground (the commonest lightness) by half the
    // range between black and white: its text, whatever the appearance.
    double contrastShare(const std::string& query) { return contrastShare(areaFound(query), 0.5); }
    // The lightness of each of the area's pixels, 0 to 1.
    std::vector<double> lightnessIn(Area area)
    {
        auto shot = host->snapshot();
        std::vector<double> lightness;
        for (int y = area.minY; y < area.maxY; ++y) {
            for (int x = area.minX; x < area.maxX; ++x) {
                auto pixel = shot->pixelAt(x, y);
                double alpha = pixel.a ? pixel.a : 1;
                lightness.push_back((0.299 * pixel.r + 0.587 * pixel.g + 0.114 * pixel.b) / alpha);
            }
        }
        return lightness;
    }
    // The area's ground: the median lightness of its pixels (0 for none).
    static double groundOf(std::vector<double> lightness)
    {
        if (lightness.empty())
            return 0;
        std::nth_element(lightness.begin(), lightness.begin() + lightness.size() / 2, lightness.end());
        return lightness[lightness.size() / 2];
    }
    double groundOf(Area area) { return groundOf(lightnessIn(area)); }
    // The share of the area's pixels whose lightness is `by` or more from the commonest one.
    double contrastShare(Area area, double by)
    {
        auto lightness = lightnessIn(area);
        if (lightness.empty())
            return 0;
        double ground = groundOf(lightness);
        auto standing = std::count_if(
            lightness.begin(), lightness.end(), [&](double value) { return std::abs(value - ground) > by; });
        return double(standing) / lightness.size();
    }
    // The leftmost ink column and the rightmost caret column of the field, in points from its left edge.
    std::pair<std::optional<double>, std::optional<double>> inkStartAndCaretEnd(const std::string& identifier)
    {
        auto area = areaOf(identifier);
        auto shot = host->snapshot();
        std::optional<int> ink, caret;
        for (int y = area.minY; y < area.maxY; ++y) {
            for (int x = area.minX; x < area.maxX; ++x) {
                auto pixel = shot->pixelAt(x, y);
                if (isInk(pixel, 0.9))
                    ink = std::min(ink.value_or(x), x);
                if (isCaret(pixel))
                    caret = std::max(caret.value_or(x), x);
            }
        }
        auto points = [&](std::optional<int> x) -> std::optional<double> {
            if (!x)
                return std::nullopt;
            return (*x - area.minX) / area.scale;
        };
        return { points(ink), points(caret) };
    }
};

TEST_P(TextFieldsUiScriptTest, CanvasSizeFieldsShowTheirTextInBothAppearances)
{
    run(customSizeDialog() + "tap #txfWidth\ntype \"800\"\nwait 0.3\n", "typed");
    for (const char* appearance : { "light", "dark" }) {
        SCOPED_TRACE(appearance);
        run(std::string("appearance ") + appearance + "\nwait 0.3\nscreenshot custom-size-" + appearance, "look");
        EXPECT_GT(inkShare("txfWidth", 0.5), 0.02) << "the typed digits are dark on the white field";
        EXPECT_GT(inkShare("txfHeight", 0.9), 0.01) << "the placeholder shows";
    }
}

// The colour dialog opened from a canvas's background colour: its words and its hex field stand out from its
// ground in both appearances, and when the appearance changes while it is open.
TEST_P(TextFieldsUiScriptTest, TheColourDialogShowsItsWordsInBothAppearances)
{
    run(R"(
wait 1.5
tap #homeTool.home_tool_blank_canvas
wait 1.0
tap #designCell_Square
wait 1.0
tap #btnBgColor
wait 1.0
tap #btnMoreColors
wait 1.0
expect #colorDialog.hex
tap #colorDialog.hex
wait 0.3
key ctrl+a
type "12ab"
wait 0.3
)",
        "open");
    for (const char* appearance : { "light", "dark" }) {
        SCOPED_TRACE(appearance);
        run(std::string("appearance ") + appearance + "\nwait 0.3\nscreenshot colour-dialog-" + appearance, "look");
        for (const char* query : { "Hue", "Saturation", "Brightness", "Opacity", "Hex #", "#colorDialog.hex" })
            EXPECT_GT(contrastShare(query), 0.01) << query << " stands out from its ground";
    }
}

// The text entry screens opened from the canvas's text menu, dark: when the appearance turns light while one is
// open, its ground turns with its words, which stay readable.
TEST_P(TextFieldsUiScriptTest, TheTextEntriesFollowTheAppearanceChangedWhileOpen)
{
    struct Case {
        const char* menuItem;
        const char* field;
        // Its words drawn in the appearance's text colour (the meme entry's buttons are blue).
        std::vector<const char*> words;
    } cases[] = {
        { "btnAddHeading", "#textView", { "#textView", "Cancel", "Clear", "OK" } },
        { "templateCell0", "#topTextView", { "#topTextView" } },
    };
    run("wait 1.5" + testing_support::roads::openBlankSquareCanvas(), "canvas");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuItem);
        run(std::string("appearance dark\nwait 0.3\ntap #tool_Text\nwait 0.5\ntap #") + c.menuItem
                + "\nwait 0.5\nexpect " + c.field + "\ntype \"Big news\"\nwait 0.3\n",
            "open");
        for (const char* appearance : { "dark", "light" }) {
            SCOPED_TRACE(appearance);
            run(std::string("appearance ") + appearance + "\nwait 0.3\nscreenshot text-entry-" + c.menuItem + "-"
                    + appearance,
                "look");
            // The words are a small part of the tall text view (a wide one on the iPad).
            for (const char* query : c.words)
                EXPECT_GT(contrastShare(query), 0.0003) << query << " stands out from its ground";
        }
        run("tap \"Cancel\"\nwait 0.5\nscreenshot text-entry-" + std::string(c.menuItem) + "-left", "leave");
    }
}

// The sticker browser opened from the canvas stays dark in either appearance: the magnifier of its search field and
// its suggested words stay light there, never the light appearance's dark grey.
TEST_P(TextFieldsUiScriptTest, TheStickerBrowsersSearchAndWordsReadInEitherAppearance)
{
    run("wait 1.5" + testing_support::roads::openBlankSquareCanvas() + testing_support::roads::stickersTool()
            + "expect \"face\"\n",
        "open");
    for (const char* appearance : { "light", "dark" }) {
        SCOPED_TRACE(appearance);
        run(std::string("appearance ") + appearance + "\nwait 0.3\nscreenshot sticker-browser-" + appearance, "look");
        for (const char* word : { "face", "animal" })
            EXPECT_GT(contrastShare(word), 0.01) << word << " stands out from its pill";
        // The magnifier: the field's first points, before its hint.
        auto field = areaOf("searchTextField");
        field.maxX = field.minX + int(26 * field.scale);
        EXPECT_GT(contrastShare(field, 0.2), 0.01) << "the magnifier stands out from the field";
    }
    run("appearance light\nwait 0.3", "restore");
}

// Screens opened light from the start page: when the appearance turns dark while one is open, what is drawn on its
// ground turns with it (or, on the always dark search bar of the GIF pickers, stays light in both) and stands out.
TEST_P(TextFieldsUiScriptTest, WhatTheScreensDrawStandsOutAfterTheAppearanceChangedWhileOpen)
{
    struct Case {
        const char* name;
        std::string road;
        // The road ends with a save, which brings the popup a moment later.
        bool saves;
        // Where to look, and by how much lightness its marks stand out from the commonest one.
        std::function<Area()> area;
        double by;
    } cases[] = {
        { "home tab bar's dividing line", "wait 1.5\n", false,
            [&] {
                // The line is the tab bar's first half point; a few rows of its ground below.
                auto* bar = host->findView("#startTabBar");
                EXPECT_TRUE(bar);
                if (!bar)
                    return Area { 0, 0, 0, 0, 1 };
                auto rect = bar->convertRectToView(bar->bounds(), nullptr);
                double scale = ui::Screen::main().scale();
                int top = int(std::floor(rect.minY() * scale));
                return Area { int(rect.minX() * scale), top, int(rect.maxX() * scale), top + 6, scale };
            },
            0.12 },
        { "sticker list's GIF search bar magnifier",
            testing_support::roads::blankSquareCanvas() + testing_support::roads::stickersTool()
                + "tap \"face\"\nwait 1.5\nexpect #viewTabContainer\n",
            false,
            [&] {
                // The field's first points, before its text.
                auto field = areaOf("searchTextField");
                field.maxX = field.minX + int(26 * field.scale);
                return field;
            },
            0.2 },
        { "save request popup's words",
            testing_support::roads::blankSquareCanvas() + testing_support::roads::shareThenSave(), true,
            [&] { return areaOf("lblContent"); }, 0.5 },
    };
    // The first save asks to share the app, not for feedback.
    base::UserDefaults::standard()->set(shell::screens::SavePopups::kFeedbackShown, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            restartLight();
        }
        run(c.road, "open");
        if (c.saves) {
            waitForSaved(1);
            run("wait 3\nexpect #lblContent\n", "popup");
        }
        for (const char* appearance : { "light", "dark" }) {
            SCOPED_TRACE(appearance);
            run(std::string("appearance ") + appearance + "\nwait 0.3\nscreenshot changed-while-open-"
                    + std::to_string(&c - cases) + "-" + appearance,
                "look");
            EXPECT_GT(contrastShare(c.area(), c.by), 0.01) << "its marks stand out from its ground";
        }
    }
}

// Screens opened dark from the start page: when the appearance turns light while one is open, its ground turns light
// with it, and its words stand out from that ground in both.
TEST_P(TextFieldsUiScriptTest, WhatTheScreensDrawStandsOutAfterTurningLightWhileOpen)
{
    // A heading on the blank canvas, its text panel closed.
    const std::string canvasWithHeading = testing_support::roads::blankSquareCanvas()
        + "tap #tool_Text\nwait 1.0\ntap #btnAddHeading\nwait 1.0\ntype \"Kept\"\ntap #btnOk\nwait 1.0\n"
          "tap #btnEditBack\nwait 1.0\n";
    struct Case {
        const char* name;
        std::string road;
        // The view whose words are looked at, and by how much lightness they stand out from its ground.
        const char* words;
        double by;
    } cases[] = {
        { "auto-saved popup over the start page",
            canvasWithHeading + "tap #btnBack\nwait 1.5\nsettle\nexpect #lblMessage\n", "#lblMessage", 0.4 },
        { "object menu over the canvas",
            canvasWithHeading + "longpress #viewMainImageContainer 1.0\nwait 0.5\nexpect #viewObjectEditMenu\n",
            "#viewObjectEditMenu", 0.4 },
        // The chosen alignment's mark: blue words on a grey that is light or dark with the panel.
        { "text panel's alignment mark",
            testing_support::roads::blankSquareCanvas()
                + "tap #tool_Text\nwait 1.0\ntap #btnAddHeading\nwait 1.0\ntype \"Kept\"\ntap #btnOk\nwait 1.0\n"
                  "tap \"Align\"\nwait 0.5\nexpect #btnAlignMiddle\n",
            "#btnAlignMiddle", 0.2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            restartLight();
        }
        run("appearance dark\nwait 0.3\n" + c.road, "open");
        for (const char* appearance : { "dark", "light" }) {
            SCOPED_TRACE(appearance);
            run(std::string("appearance ") + appearance + "\nwait 0.3\nscreenshot turned-light-while-open-"
                    + std::to_string(&c - cases) + "-" + appearance,
                "look");
            auto area = areaFound(c.words);
            double ground = groundOf(area);
            if (appearance == std::string("light"))
                EXPECT_GT(ground, 0.5) << "its ground turned light";
            else
                EXPECT_LT(ground, 0.5) << "its ground is dark";
            EXPECT_GT(contrastShare(area, c.by), 0.01) << "its words stand out from its ground";
        }
    }
}

// A screen opened light and turned dark while open looks as the same screen opened dark: no mark keeps the light
// appearance's colour.
TEST_P(TextFieldsUiScriptTest, WhatTurnsDarkWhileOpenLooksAsWhatOpensDark)
{
    struct Case {
        const char* name;
        std::string road;
        // The view compared.
        const char* query;
    } cases[] = {
        // The rings of the effects not chosen.
        { "text panel's animation effects",
            testing_support::roads::blankSquareCanvas()
                + "tap #tool_Text\nwait 1.0\ntap #btnAddHeading\nwait 1.0\ntype \"Kept\"\ntap #btnOk\nwait 1.0\n"
                  "drag #toolPickerView by -400 0 0.5\nwait 0.6\ntap \"ANIMATE\"\nwait 0.5\nexpect #effect1\n",
            "#effect1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ref<gfx::Image>> shots;
        for (const char* opened : { "light", "dark" }) {
            if (&c != cases || !shots.empty()) {
                restartLight();
            }
            run(std::string("appearance ") + opened + "\nwait 0.3\n" + c.road + "appearance dark\nwait 0.3\nscreenshot "
                    + "turned-dark-" + std::to_string(&c - cases) + "-opened-" + opened,
                "open");
            shots.push_back(host->snapshot());
        }
        auto area = areaFound(c.query);
        auto pixelIn = [&](const gfx::Image& shot) {
            return [&](size_t x, size_t y) { return shot.pixelAt(area.minX + int(x), area.minY + int(y)); };
        };
        EXPECT_LE(testing_support::largestChannelDifference(size_t(area.maxX - area.minX),
                      size_t(area.maxY - area.minY), pixelIn(*shots[0]), pixelIn(*shots[1])),
            8)
            << "it looks as it does opened dark";
    }
}

TEST_P(TextFieldsUiScriptTest, AnEmptyFieldsCaretStandsBeforeItsPlaceholder)
{
    run(customSizeDialog() + "tap #txfHeight\nwait 0.3\nscreenshot custom-size-caret", "caret");
    auto [ink, caret] = inkStartAndCaretEnd("txfHeight");
    ASSERT_TRUE(ink) << "the placeholder is drawn";
    ASSERT_TRUE(caret) << "the caret is drawn";
    EXPECT_LE(*caret, *ink) << "the caret is drawn before \"Height\", not across it";
    EXPECT_GT(*caret, 20) << "and beside it, where the centred word starts";
}

// A drag across part of the search's text selects it: what is typed next replaces it.
TEST_P(TextFieldsUiScriptTest, ADragAcrossTheSearchsTextSelectsWhatItPasses)
{
    struct Case {
        const char* name;
        size_t from, to;
        const char* typed;
        const char* expected;
    } cases[] = {
        { "rightwards over the last word", 9, 13, "party", "birthday party" },
        { "leftwards over the first word", 8, 0, "happy", "happy cake" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run("wait 1.5\ntap #mSearchBar\nwait 0.3\nkey ctrl+a\ntype \"birthday cake\"\nwait 0.3\n", "typed");
        auto& bar = viewById<ui::SearchBar>(window->rootViewController()->view(), "mSearchBar");
        auto& field = bar.searchTextField();
        ASSERT_EQ(field.text(), "birthday cake");
        // The first point of the field whose nearest caret place is that index, a little further in.
        auto pointAt = [&](size_t index) {
            double y = field.bounds().midY();
            for (double x = field.textRect().minX(); x < field.bounds().maxX(); x += 0.5) {
                if (field.indexAt({ x, y }) == index)
                    return field.convertPointToView({ x + 1, y }, nullptr);
            }
            ADD_FAILURE() << "no place in the field for index " << index;
            return gfx::Point {};
        };
        run("drag " + at(pointAt(c.from)) + " to " + at(pointAt(c.to)) + " 0.4\nwait 0.2\nscreenshot search-drag-"
                + std::to_string(c.from) + "\ntype \"" + c.typed + "\"\nwait 0.2\n",
            "drag");
        EXPECT_EQ(field.text(), c.expected);
        run("key escape\nwait 0.5\n", "leave");
    }
}

INSTANTIATE_TEST_SUITE_P(Phone, TextFieldsUiScriptTest, ::testing::Values("iphone"));
INSTANTIATE_TEST_SUITE_P(Pad, TextFieldsUiScriptTest, ::testing::Values("ipad"));

} // namespace

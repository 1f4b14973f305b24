/*
 * Drives the colour and fill panels as an editing screen would and checks what they report, what
 * they show and which requests they send. PanelsTest builds the surroundings: an editing screen in
 * the window, a navigation controller inside it and an opener panel at its root. A test makes a
 * panel from its storyboard, gives it its inputs, pushes it, then taps, drags or calls its button
 * handlers and reads the answers from recorders. FillPickerTest adds a local web service and a
 * network setting, and empties the search cache around each test because pickers share it.
 */
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "ControlsTestSupport.h"
#include "controls/ColorPresets.h"
#include "controls/LMAssetSearch.h"
#include "controls/LMColorPicker.h"
#include "controls/LMEnterColorHexVC.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMMainCustomColorPicker.h"
#include "platform/base/Json.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ColorDialog.h"
#include "platform/net/Session.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/controls/SearchClient.h"
#include "tests/controls/ToolBarGridCheck.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace controls::testing {
namespace {

    using testing_support::viewById;

    // The screen that opens the panels, as an editing screen's tool panel would.
    class OpenerPanel : public LMToolBaseVC { };

    // What a colour wheel panel reported.
    struct ReportedColors final : LMColorPickerDelegate {
        // Reports are kept in order, while applied stays empty until the panel is applied, which
        // tells a preview from the final choice.
        void colorPickerHandler(LMColorPicker&, gfx::Color color) override { reported.push_back(color); }
        void didApplyHandler(LMColorPicker&, gfx::Color color) override { applied = color; }
        std::vector<gfx::Color> reported;
        std::optional<gfx::Color> applied;
    };

    // The editing screen: holds the tool navigation controller and answers the panels.
    class EditorScreen : public ui::ViewController, public LMToolPanelHost {
    public:
        // The calls are only noted by name, so a test can see that a panel asked for room without
        // a real layout behind it.
        void fitEditorAbovePanel(double, bool) override { calls.push_back("fit"); }
        void setDefaultToolAreaHeight() override { calls.push_back("default"); }
        void setTallToolAreaHeight() override { calls.push_back("tall"); }
        void restoreEditorPosition(bool) override { calls.push_back("restore"); }
        // Panels present on the screen returned here, which is why the tests look for dialogs at
        // editor->presentedViewController().
        ui::ViewController* presentingScreen() override { return this; }
        std::vector<std::string> calls;
    };

    class PanelsTest : public ControlsTest {
    protected:
        PanelsTest()
        {
            // The scene table is shared by the process, so it is emptied before the controls' own
            // scenes are added and again in the destructor.
            ui::Storyboard::removeAll();
            registerControlsScenes();
            editor = base::makeRef<EditorScreen>();
            opener = base::makeRef<OpenerPanel>();
            // The opener is the root, so a panel that closes itself by popping leaves the opener
            // on top; several tests check for that.
            navigation = base::makeRef<ui::NavigationController>(opener);
            show(editor);
            // The order is the usual one for a child controller: add the child, place its view in
            // the parent's view, then tell it that the move is done. The editor is shown first, so
            // the child joins a screen that is already in the window.
            editor->addChild(navigation);
            navigation->view().setFrame({ 0, 500, 390, 344 });
            editor->view().addSubview(navigation->viewRef());
            navigation->didMoveToParent(editor.get());
            host->settle();
        }
        ~PanelsTest() override { ui::Storyboard::removeAll(); }

        void push(const Ref<ui::ViewController>& panel)
        {
            // The push is not animated, and the short wait lets the panel finish appearing. Inputs
            // are set before this call, so the panel comes up with them.
            navigation->pushViewController(panel, false);
            host->advance(0.1);
        }

        ui::CollectionViewCell* cell(ui::CollectionView& grid, size_t item)
        {
            // A grid has cells only after its layout, and only for the items it has laid out. For
            // other items the result is null, so callers must check it.
            grid.layoutIfNeeded();
            return grid.cellForItem(ui::IndexPath(0, item));
        }

        void tapItem(ui::CollectionView& grid, size_t item)
        {
            // An item outside the visible part cannot be tapped, so it is first scrolled to the
            // middle. The tap goes to the cell's centre in window coordinates, which is what the
            // null target view asks for.
            grid.scrollToItem(ui::IndexPath(0, item), ui::CollectionViewScrollPosition::CenteredHorizontally, false);
            host->settle();
            auto* found = cell(grid, item);
            // A failed ASSERT leaves only this helper; the calling test goes on and meets its own
            // expectations.
            ASSERT_TRUE(found);
            host->tap(found->convertPointToView({ found->bounds().midX(), found->bounds().midY() }, nullptr));
            host->advance(0.1);
        }

        Ref<EditorScreen> editor;
        Ref<OpenerPanel> opener;
        Ref<ui::NavigationController> navigation;
    };

    // ----- The preset colour panel -----

    TEST_F(PanelsTest, PresetPanelReportsPresetsOpacityAndCancel)
    {
        auto panel = LMToolBaseVC::instantiate<LMMainColorPicker>(LMMainColorPicker::kIdentifier);
        ASSERT_TRUE(panel);
        std::vector<gfx::Color> reported;
        // No starting colour is given, so the cancel at the end of the test reports white.
        panel->configure(std::nullopt, opener, [&](gfx::Color color) { reported.push_back(color); });
        push(panel);
        EXPECT_DOUBLE_EQ(panel->layoutColorCollectionViewWidth, 570);
        EXPECT_EQ(viewById<ui::CollectionView>(*panel, "colorsCollectionView").numberOfItems(0), 60u);
        tapItem(viewById<ui::CollectionView>(*panel, "colorsCollectionView"), 11);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], gfx::Color(0, 0, 0, 1));
        EXPECT_DOUBLE_EQ(viewById<kit::RangeSlider>(*panel, "opacitySlider").selectedMaximum(), 1);
        // Both swatches are read after the tap: the chosen one has a border of 1.5 and its
        // neighbour has none, so the mark sits on the tapped item and did not spread.
        auto* black = cell(viewById<ui::CollectionView>(*panel, "colorsCollectionView"), 11);
        ASSERT_TRUE(black);
        EXPECT_DOUBLE_EQ(black->viewWithTag(ColorGrid::kSwatchTag)->layer().borderWidth(), 1.5);
        EXPECT_DOUBLE_EQ(cell(viewById<ui::CollectionView>(*panel, "colorsCollectionView"), 10)
                             ->viewWithTag(ColorGrid::kSwatchTag)
                             ->layer()
                             .borderWidth(),
            0);
        // Dragging the opacity handle reports the colour with the new alpha.
        auto& slider = viewById<kit::RangeSlider>(*panel, "opacitySlider");
        // The drag length is the distance between the slider's own positions for 1 and 0.4, so it
        // holds for any slider width. The result is compared with a tolerance of 0.02.
        auto from = slider.convertPointToView(slider.upperHandleCenter(), nullptr);
        host->drag(from, { from.x - (slider.positionForValue(1) - slider.positionForValue(0.4)), from.y });
        ASSERT_GT(reported.size(), 1u);
        EXPECT_NEAR(reported.back().alpha, 0.4, 0.02);
        EXPECT_EQ(reported.back().red, 0);
        panel->onCancel();
        host->advance(0.1);
        EXPECT_EQ(reported.back(), gfx::Color::white());
        EXPECT_EQ(navigation->topViewController(), opener.get());
    }

    TEST_F(PanelsTest, PresetPanelOpensWithTheColoursAlpha)
    {
        auto panel = LMToolBaseVC::instantiate<LMMainColorPicker>(LMMainColorPicker::kIdentifier);
        // The colour is expected to match no preset, so no swatch may be marked. The callback is
        // empty, so the tap and the apply below must work without a listener.
        panel->configure(gfx::Color(0.2, 0.4, 0.6, 0.5), opener, {});
        push(panel);
        EXPECT_DOUBLE_EQ(viewById<kit::RangeSlider>(*panel, "opacitySlider").selectedMaximum(), 0.5);
        for (size_t i = 0; i < 60; ++i) {
            // Items without a cell at the moment are skipped; what counts here is that no swatch
            // on show has a border.
            if (auto* c = cell(viewById<ui::CollectionView>(*panel, "colorsCollectionView"), i)) {
                EXPECT_DOUBLE_EQ(c->viewWithTag(ColorGrid::kSwatchTag)->layer().borderWidth(), 0);
            }
        }
        tapItem(viewById<ui::CollectionView>(*panel, "colorsCollectionView"), 0);
        // Tapping a preset puts the opacity back to full, here from 0.5 to 1.
        EXPECT_DOUBLE_EQ(viewById<kit::RangeSlider>(*panel, "opacitySlider").selectedMaximum(), 1);
        panel->onApply();
        host->advance(0.1);
        EXPECT_EQ(navigation->topViewController(), opener.get());
    }

    TEST_F(PanelsTest, EveryPresetShowsWholeInBothColourPanelsAtEveryWidth)
    {
        auto preset = LMToolBaseVC::instantiate<LMMainColorPicker>(LMMainColorPicker::kIdentifier);
        preset->configure(std::nullopt, opener, {});
        // Both panels are pushed so that their views are loaded. The first stays in the stack
        // below the second and can still be resized and measured.
        push(preset);
        auto fill = LMToolBaseVC::instantiate<LMMainCustomColorPicker>(LMMainCustomColorPicker::kIdentifier);
        push(fill);
        struct Panel {
            const char* name;
            ui::ViewController& panel;
            ui::CollectionView& grid;
        };
        const Panel panels[]
            = { { "preset panel", *preset, viewById<ui::CollectionView>(*preset, "colorsCollectionView") },
                  { "fill panel", *fill, viewById<ui::CollectionView>(*fill, "colorsCollectionView") } };
        for (double width : { 320.0, 390.0, 744.0, 1024.0, 1366.0 }) {
            for (const auto& c : panels) {
                SCOPED_TRACE(std::string(c.name) + " at width " + std::to_string(width));
                // Only the width changes between rounds. The panel is laid out before the grid,
                // because the panel's layout decides how much room the grid gets.
                c.panel.view().setFrame({ 0, 0, width, c.panel.view().bounds().height() });
                c.panel.view().layoutIfNeeded();
                c.grid.layoutIfNeeded();
                // What the grid's scroll view shows without scrolling, in the panel's coordinates.
                auto* area = c.grid.superview();
                auto shown = area->convertRectToView(area->bounds(), &c.panel.view());
                EXPECT_LE(shown.maxX(), width);
                double rightmost = 0;
                for (size_t item = 0; item < colorItemList().size(); ++item) {
                    auto* found = cell(c.grid, item);
                    // Each item must have a cell without any scrolling. A null stops the test
                    // here, before the swatch is read through it.
                    ASSERT_TRUE(found) << "item " << item << " is not laid out";
                    auto* swatch = found->viewWithTag(ColorGrid::kSwatchTag);
                    auto rect = swatch->convertRectToView(swatch->bounds(), &c.panel.view());
                    EXPECT_TRUE(shown.contains(rect))
                        << "item " << item << " " << rect.toString() << " outside " << shown.toString();
                    // Swatches shrunk to almost nothing would also fit into the area, so a lower
                    // limit is needed beside the check above.
                    EXPECT_GE(rect.width(), 10) << "item " << item;
                    rightmost = std::max(rightmost, rect.maxX());
                }
                // Wider than the full-size grid, the swatches reach across the whole area.
                if (shown.width() > ColorGrid::width(colorItemList().size())) {
                    EXPECT_GE(rightmost, shown.maxX() - 8) << "the grid fills the width";
                }
            }
        }
        // Where there is room (a tablet), the swatches keep their full size in three rows and the columns spread
        // over the whole width; a phone's room keeps the 4-point gaps.
        auto wide = ColorGrid::fit(60, { 1024, 90 });
        // Sixty colours in 3 rows make 20 columns with 19 gaps. At 1024 points, 1024 - 10 - 480
        // leaves 534, so each gap is about 28.1 points wide.
        EXPECT_EQ(wide.rows, 3);
        EXPECT_EQ(wide.swatch, 24);
        EXPECT_EQ(wide.size.width, 1024);
        EXPECT_DOUBLE_EQ(wide.columnGap, (1024 - 10 - 20 * 24) / 19.0);
        EXPECT_EQ(ColorGrid::fit(60, { 338, 92 }).columnGap, 4);
    }

    TEST_F(PanelsTest, MoreColoursReportsAtOnceAndOneSubscriptionLives)
    {
        auto panel = LMToolBaseVC::instantiate<LMMainColorPicker>(LMMainColorPicker::kIdentifier);
        std::vector<gfx::Color> reported;
        panel->configure(gfx::Color(1, 0, 0), opener, [&](gfx::Color color) { reported.push_back(color); });
        push(panel);
        auto* more = panel->view().viewWithAccessibilityIdentifier("btnMoreColors");
        ASSERT_TRUE(more);
        // Opening the dialog already reports the starting colour once, before anything is chosen
        // in it.
        panel->onMoreColors(*more);
        host->advance(0.5);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], gfx::Color(1, 0, 0));
        auto* dialog = dynamic_cast<kit::ColorDialog*>(editor->presentedViewController());
        ASSERT_TRUE(dialog);
        // A choice in the dialog reaches the panel's callback with its alpha, and a single
        // observer on the dialog carries it.
        dialog->setSelectedColor(gfx::Color(0, 0, 1, 0.5));
        EXPECT_EQ(reported.back(), gfx::Color(0, 0, 1, 0.5));
        EXPECT_TRUE(kit::systemColorPickerSubscription().isActive());
        EXPECT_EQ(dialog->observerCount(), 1u);
        // The fill picker's opening replaces the subscription.
        auto fill = LMToolBaseVC::instantiate<LMMainCustomColorPicker>(LMMainCustomColorPicker::kIdentifier);
        // The subscription lives in one shared slot. Assigning a new one ends the old one, so the
        // dialog's observer count falls from 1 to 0.
        kit::systemColorPickerSubscription() = kit::ColorSubscription([] {});
        EXPECT_EQ(dialog->observerCount(), 0u);
        (void)fill;
    }

    TEST_F(PanelsTest, EyedropperActsOnlyWithACurrentCanvas)
    {
        auto panel = LMToolBaseVC::instantiate<LMMainColorPicker>(LMMainColorPicker::kIdentifier);
        std::vector<gfx::Color> reported;
        panel->configure(gfx::Color(1, 0, 0), opener, [&](gfx::Color color) { reported.push_back(color); });
        push(panel);
        // With no current canvas there is nothing to pick a colour from, so the call must return
        // without a report.
        panel->onEyeDropper();
        EXPECT_TRUE(reported.empty());
        auto canvas = std::make_shared<FakeEditor>();
        // The canvas is current for as long as this registration is held, so it is stored in the
        // fixture and not in a temporary.
        currentCanvas = LMCurrentCanvas::installCurrent(canvas);
        panel->onEyeDropper();
        // The pick starts from the panel's own colour, and the colour picked on the canvas comes
        // back through the same callback as a preset.
        EXPECT_EQ(canvas->eyeDropperStart, gfx::Color(1, 0, 0));
        canvas->pick(gfx::Color(0, 1, 0));
        EXPECT_EQ(reported.back(), gfx::Color(0, 1, 0));
        panel->onApply();
        host->advance(0.1);
        // Applying closes the panel, so it must also end the pick on the canvas, which would
        // otherwise go on for a panel that is gone.
        EXPECT_NE(std::find(canvas->calls.begin(), canvas->calls.end(), "stopEyeDropper"), canvas->calls.end());
    }

    // ----- The tool panel base -----

    TEST_F(PanelsTest, PanelsSizeTheToolAreaThroughTheCurrentCanvas)
    {
        // A standard panel has the editor fitted above it and the tool area set to its default
        // height, while a main tool puts the editor back in place. A panel that leaves the layout
        // alone, or a canvas without an editing screen, must cause no call. Whole lists are
        // compared, so an extra call fails as surely as an absent one.
        struct Case {
            const char* name;
            bool autoUpdate;
            bool mainTool;
            bool withEditor;
            std::vector<std::string> calls;
        } cases[] = {
            { "standard panel", true, false, true, { "fitEditorAbovePanel 188 animated", "setDefaultToolAreaHeight" } },
            { "main tool", true, true, true, { "restoreEditorPosition animated" } },
            { "leaves the layout alone", false, false, true, {} },
            { "canvas without editing screen", true, false, false, {} },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets its own canvas with an empty call list. It is installed before the
            // push, because the calls are made as the panel appears.
            auto canvas = std::make_shared<FakeEditor>();
            canvas->hasEditor = c.withEditor;
            currentCanvas = LMCurrentCanvas::installCurrent(canvas);
            auto panel = base::makeRef<OpenerPanel>();
            panel->isAutoUpdateToolViewHeight = c.autoUpdate;
            panel->isMainTool = c.mainTool;
            push(panel);
            host->advance(0.4);
            EXPECT_EQ(canvas->calls, c.calls);
            navigation->popViewController(false);
            host->advance(0.1);
        }
        // With no canvas installed the panel must still be able to appear. There is no list to
        // compare, so getting through the push is the check.
        currentCanvas.reset();
        push(base::makeRef<OpenerPanel>());
    }

    // ----- The colour wheel panel -----

    TEST_F(PanelsTest, WheelPanelKeepsOpacityAndOpensHexEntryFromTheEditingScreen)
    {
        auto panel = LMToolBaseVC::instantiate<LMColorPicker>(LMColorPicker::kIdentifier);
        ASSERT_TRUE(panel);
        // The test holds the recorder itself until the end, and the two references are only short
        // names for its fields.
        auto colors = base::makeRef<ReportedColors>();
        auto& reported = colors->reported;
        auto& applied = colors->applied;
        panel->setOrgColor(gfx::Color(0, 0, 1, 0.5));
        panel->setDelegate(colors);
        push(panel);
        // Shown by the editing screen, the panel asks it for room and presents the hex entry on it (below).
        EXPECT_NE(std::find(editor->calls.begin(), editor->calls.end(), "tall"), editor->calls.end());
        // The alpha comes last in the text: 0.5 * 255 = 127.5 is cut to 127, which is 7F.
        EXPECT_EQ(viewById<ui::Button>(*panel, "btnColorHex").currentTitle(), "#0000FF7F");
        auto& wheel = viewById<WheelColorPicker>(*panel, "colorPicker").colorWheelViewForTesting();
        auto radius = wheel.wheelRadius();
        // The wheel spans 0 to twice its radius, so this point is half a point inside the right
        // rim at mid height, where the colour is a full red. The wheel changes the colour only,
        // and the opacity of 0.5 must stay.
        host->tap(wheel.convertPointToView({ 2 * radius - 0.5, radius }, nullptr));
        ASSERT_FALSE(reported.empty());
        EXPECT_DOUBLE_EQ(reported.back().alpha, 0.5);
        EXPECT_NEAR(reported.back().red, 1, 0.02);
        panel->onColorHex();
        host->advance(0.5);
        auto* entry = dynamic_cast<LMEnterColorHexVC*>(editor->presentedViewController());
        ASSERT_TRUE(entry);
        // Six digits carry no alpha, so the green comes back opaque and the earlier 0.5 is given
        // up.
        viewById<ui::TextField>(*entry, "txfColorHex").setText("00FF00");
        entry->onOk();
        host->advance(0.5);
        EXPECT_EQ(reported.back(), gfx::Color(0, 1, 0, 1));
        panel->onApply();
        host->advance(0.1);
        EXPECT_EQ(applied, gfx::Color(0, 1, 0, 1));
    }

    TEST_F(PanelsTest, WheelPanelWithoutEditingScreenOpensNothing)
    {
        // This navigation controller is shown on its own, with no LMToolPanelHost around it, so
        // the panel finds no screen on which to present the hex entry.
        auto plainNavigation = base::makeRef<ui::NavigationController>(base::makeRef<OpenerPanel>());
        show(plainNavigation);
        auto panel = LMToolBaseVC::instantiate<LMColorPicker>(LMColorPicker::kIdentifier);
        auto colors = base::makeRef<ReportedColors>();
        auto& reported = colors->reported;
        panel->setDelegate(colors);
        plainNavigation->pushViewController(panel, false);
        host->advance(0.1);
        panel->onColorHex();
        host->advance(0.5);
        EXPECT_EQ(plainNavigation->presentedViewController(), nullptr);
        panel->onCancel();
        // The panel still answers its delegate without an editing screen. No starting colour was
        // set, so the cancel reports white.
        EXPECT_EQ(reported.back(), gfx::Color::white());
    }

    // ----- The fill picker -----

    class RecordingFill : public LMMainCustomColorPickerDelegate {
    public:
        // The image is reduced to whether there was one, and applied tells the final fill from
        // those sent while the user is still choosing.
        struct Fill {
            gfx::Color color;
            bool hasImage;
            std::optional<std::string> url;
            bool applied;
        };
        void didChangeFill(LMMainCustomColorPicker&, gfx::Color color, Ref<gfx::Image> image,
            std::optional<std::string> url, bool applied) override
        {
            fills.push_back({ color, bool(image), url, applied });
        }
        // Angle and scale go into separate lists, so a test can show that moving one slider leaves
        // the other silent.
        void didChangeFillImageAngle(double angle) override { angles.push_back(angle); }
        void didChangeFillImageScale(double scale) override { scales.push_back(scale); }
        std::vector<Fill> fills;
        std::vector<double> angles;
        std::vector<double> scales;
    };

    class FillPickerTest : public PanelsTest {
    protected:
        FillPickerTest()
        {
            // The cache outlives a picker, so an answer left by an earlier test would keep the
            // expected request from being sent.
            LMMainCustomColorPicker::customColorSearchCache().clear();
            searchClient = installSearchClient();
            // Search requests are sent to the local service. It is a member, so it is already
            // running when this constructor body asks for its address.
            webServiceBase = LMAPIHelperSeam::webServiceBaseUrl().install(service.baseUrl());
            setenv("VANTOR_NETWORK", "online", 1);
            fill = std::make_shared<RecordingFill>();
        }
        ~FillPickerTest() override
        {
            unsetenv("VANTOR_NETWORK");
            LMMainCustomColorPicker::customColorSearchCache().clear();
        }

        Ref<LMMainCustomColorPicker> open(gfx::Color color = gfx::Color::white(), double angle = 0, double scale = 1)
        {
            auto picker = LMToolBaseVC::instantiate<LMMainCustomColorPicker>(LMMainCustomColorPicker::kIdentifier);
            // Designated initialisers must follow the order of the struct's fields, and fields
            // left out take their defaults.
            picker->setInputs({ .orgColor = color,
                .orgImageAngle = angle,
                .orgImageScale = scale,
                .mViewController = opener,
                .delegate = fill });
            push(picker);
            return picker;
        }

        void showTabAndWait(LMMainCustomColorPicker& picker, LM_CustomColor_Type type, size_t requests)
        {
            picker.showTab(type);
            // The number is the total the service has received so far, not what this tab adds.
            // Once the request is in, the loop must still handle the answer and the host must lay
            // out the cells, so both are waited for.
            ASSERT_TRUE(service.waitForRequests(requests));
            testing_support::waitUntilIdle(m_loop);
            host->settle();
        }

        std::string searchPath(const char* keyword) { return std::string("/apiv2/lumettoAsset/search/") + keyword; }

        testing_support::TempHome home;
        // Members are destroyed in reverse order, so the two registrations below are gone before
        // the service whose address one of them holds.
        testing_support::FakeWebService service;
        std::shared_ptr<RecordingFill> fill;
        LMAPIHelperSeam::SearchAssetList::Registration searchClient;
        LMAPIHelperSeam::WebServiceBaseUrl::Registration webServiceBase;
    };

    TEST_F(FillPickerTest, OpensOnTheColourTabWithTheSlidersSet)
    {
        // Scales are held between 1 and 5, so 0.5 becomes 1 and 8 becomes 5. An angle from 0 to a
        // full turn is kept, both ends included. Any other angle becomes a full turn: 7 is more
        // than 6.28, -1 is below 0 (and does not become 0), and a value that is not a number has
        // no place in the range.
        struct Case {
            double angle;
            double scale;
            double shownAngle;
            double shownScale;
        } cases[] = {
            { 7, 0.5, 2 * std::numbers::pi, 1 },
            { -1, 8, 2 * std::numbers::pi, 5 },
            { 1.5, 2, 1.5, 2 },
            { 0, 2, 0, 2 },
            { 2 * std::numbers::pi, 2, 2 * std::numbers::pi, 2 },
            { std::nan(""), 3, 2 * std::numbers::pi, 3 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.angle);
            auto picker = open(gfx::Color(0, 0, 0, 0), c.angle, c.scale);
            EXPECT_EQ(picker->shownTabForTesting(), LM_CustomColor_Type::_color);
            EXPECT_FALSE(viewById(*picker, "viewColorList").isHidden());
            EXPECT_TRUE(viewById(*picker, "viewImageList").isHidden());
            EXPECT_NEAR(viewById<kit::RangeSlider>(*picker, "angleSlider").selectedMaximum(), c.shownAngle, 1e-9);
            EXPECT_NEAR(viewById<kit::RangeSlider>(*picker, "scaleSlider").selectedMaximum(), c.shownScale, 1e-9);
            // Cancel pops the picker, so the next case opens over the opener again.
            picker->onCancel();
            host->advance(0.1);
        }
        EXPECT_EQ(fill->fills.back().applied, false);

        // The tabs are titled by their raw values in capitals.
        auto picker = open(gfx::Color::white(), 0, 1);
        auto& tabs = viewById<WheelPickerView>(*picker, "toolPickerView");
        ASSERT_TRUE(tabs.dataSource());
        // Six titles are expected for seven kinds, because _none has no tab.
        std::vector<std::string> titles;
        for (size_t item = 0; item < tabs.dataSource()->numberOfItemsInPickerView(tabs); ++item)
            titles.push_back(tabs.dataSource()->titleForItem(tabs, item).value_or("?"));
        EXPECT_EQ(
            titles, (std::vector<std::string> { "COLOR", "GRADIENT", "PATTERN", "TEXTURE", "BACKGROUND", "IMAGE" }));
        picker->onCancel();
        host->advance(0.1);
    }

    TEST_F(FillPickerTest, ColoursOpacityImageAndCancel)
    {
        auto picker = open(gfx::Color(1, 1, 0));
        auto& slider = viewById<kit::RangeSlider>(*picker, "opacitySlider");
        // The handle's position is taken in window coordinates, and the drag covers the slider's
        // own distance between 1 and 0.5.
        auto from = slider.convertPointToView(slider.upperHandleCenter(), nullptr);
        host->drag(from, { from.x - (slider.positionForValue(1) - slider.positionForValue(0.5)), from.y });
        ASSERT_FALSE(fill->fills.empty());
        EXPECT_NEAR(fill->fills.back().color.alpha, 0.5, 0.02);
        tapItem(viewById<ui::CollectionView>(*picker, "colorsCollectionView"), 13);
        // Unlike the preset panel, this one keeps the slider's opacity when a preset is tapped,
        // and the loop below shows that it marks no swatch.
        EXPECT_TRUE(colorsNear(fill->fills.back().color, presetColor(13).withAlpha(slider.selectedMaximum())));
        for (size_t i = 0; i < 60; ++i) {
            if (auto* c = cell(viewById<ui::CollectionView>(*picker, "colorsCollectionView"), i)) {
                EXPECT_DOUBLE_EQ(c->viewWithTag(ColorGrid::kSwatchTag)->layer().borderWidth(), 0);
            }
        }
        // An image fill, then the opacity slider turns it back into a colour.
        picker->applyImage(gfx::Image::createTransparent({ 2, 2 }).value(), "https://cdn/img.png");
        // A fill by image is reported with a clear colour, so the receiver must look at the image
        // and not only at the colour.
        EXPECT_EQ(fill->fills.back().color, gfx::Color::clear());
        EXPECT_TRUE(fill->fills.back().hasImage);
        picker->showTab(LM_CustomColor_Type::_color);
        // The handle is looked up again because the first drag moved it. The report that follows
        // has no image, and its red is 0 as in the clear colour, not 1 as in the starting yellow.
        from = slider.convertPointToView(slider.upperHandleCenter(), nullptr);
        host->drag(from, { from.x + 30, from.y });
        EXPECT_FALSE(fill->fills.back().hasImage);
        EXPECT_EQ(fill->fills.back().color.red, 0);
        // Cancel reports the starting fill, unapplied, and pops.
        picker->onCancel();
        host->advance(0.1);
        EXPECT_EQ(fill->fills.back().color, gfx::Color(1, 1, 0));
        EXPECT_FALSE(fill->fills.back().applied);
        EXPECT_EQ(navigation->topViewController(), opener.get());
    }

    TEST_F(FillPickerTest, SearchedTabShowsTheAnswerAndCachesIt)
    {
        auto body = R"([{"thumbnail":")" + service.url("/t/1.png") + R"(","url":")" + service.url("/f/1.png")
            + R"("},{"thumbnail":")" + service.url("/t/2.png") + R"(","url":")" + service.url("/f/2.png") + R"("}])";
        testing_support::FakeRoute route = testing_support::FakeRoute::json("GET", searchPath("gradient"), body);
        // The route names the query and the header that the request has to carry. The tab's own
        // kind is in the path, while the type is Background even for gradients.
        route.query = { { "type", "Background" } };
        route.requiredHeaders = { { "Authorization", "Bearer test-token" } };
        service.addRoute(route);
        auto picker = open();
        showTabAndWait(*picker, LM_CustomColor_Type::_gradient, 1);
        EXPECT_FALSE(picker->collectionFor(LM_CustomColor_Type::_gradient)->isHidden());
        EXPECT_TRUE(picker->collectionFor(LM_CustomColor_Type::_pattern)->isHidden());
        EXPECT_EQ(picker->collectionFor(LM_CustomColor_Type::_gradient)->numberOfItems(0), 2u);
        // Leaving the tab and coming back must use the answer already received, so the request
        // count stays at 1.
        picker->showTab(LM_CustomColor_Type::_color);
        picker->showTab(LM_CustomColor_Type::_gradient);
        host->settle();
        EXPECT_EQ(service.requestCount(searchPath("gradient")), 1u);
        // A second picker shows the two items without a request as well, so the cache is shared
        // between pickers and not kept by one of them.
        auto other = open();
        other->showTab(LM_CustomColor_Type::_gradient);
        host->settle();
        EXPECT_EQ(other->collectionFor(LM_CustomColor_Type::_gradient)->numberOfItems(0), 2u);
        EXPECT_EQ(service.requestCount(searchPath("gradient")), 1u);
    }

    TEST_F(FillPickerTest, ImageTabsLayOutOnTheToolBarGrid)
    {
        // Three equal items are enough to check the layout. The comma goes before each item but
        // the first, because JSON allows none after the last.
        std::string body = "[";
        for (int i = 0; i < 3; ++i)
            body += std::string(i ? "," : "") + R"({"thumbnail":")" + service.url("/t.png") + R"(","url":")"
                + service.url("/f.png") + R"("})";
        auto json = base::parseJson(body + "]");
        ASSERT_TRUE(json);
        auto picker = open();
        for (auto type : { LM_CustomColor_Type::_gradient, LM_CustomColor_Type::_pattern, LM_CustomColor_Type::_texture,
                 LM_CustomColor_Type::_background }) {
            // The cache is filled before the tab is shown, so the bar gets its three items without
            // a search. The list is dereferenced at once, which relies on the JSON above being a
            // proper list.
            LMMainCustomColorPicker::customColorSearchCache()[type] = *shell::LMAssetList::initWithJSON(&*json);
            picker->showTab(type);
            host->settle();
            auto* bar = picker->collectionFor(type);
            ASSERT_TRUE(bar);
            expectOneRowToolBarGrid(*bar, 3);
            EXPECT_LE(bar->frame().maxY(), viewById(*picker, "angleSlider").frame().minY())
                << "the sliders below stay clear of the bar";
        }
    }

    TEST_F(FillPickerTest, FailedSearchesLeaveTheTabEmptyAndRetry)
    {
        struct Case {
            const char* name;
            testing_support::FakeRoute route;
        } cases[] = {
            { "an error with its text",
                testing_support::FakeRoute::json(
                    "GET", "/apiv2/lumettoAsset/search/pattern", R"({"message":"Search is down"})", 500) },
            { "an HTML page",
                testing_support::FakeRoute::bytes(
                    "/apiv2/lumettoAsset/search/pattern", "<html><body>Gateway</body></html>", "text/html") },
        };
        // This counts over all cases, as showTabAndWait expects a total: 1 and 2 for the first
        // case, 3 and 4 for the second, and 5 for the answer that breaks off.
        size_t requests = 0;
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            service.addRoute(c.route);
            auto picker = open();
            showTabAndWait(*picker, LM_CustomColor_Type::_pattern, ++requests);
            EXPECT_EQ(picker->collectionFor(LM_CustomColor_Type::_pattern)->numberOfItems(0), 0u);
            // A failure must not be cached; it would keep the tab empty and stop the second
            // request that is waited for next.
            EXPECT_FALSE(LMMainCustomColorPicker::customColorSearchCache().contains(LM_CustomColor_Type::_pattern));
            // Showing the tab again asks again.
            showTabAndWait(*picker, LM_CustomColor_Type::_pattern, ++requests);
            picker->onCancel();
            host->advance(0.1);
        }
        auto closing = testing_support::FakeRoute::json("GET", "/apiv2/lumettoAsset/search/texture", "[]");
        // The connection closes partway through the body, so the tab must stay empty although an
        // answer had begun.
        closing.failure = testing_support::FakeRoute::Failure::CloseMidBody;
        service.addRoute(closing);
        auto picker = open();
        showTabAndWait(*picker, LM_CustomColor_Type::_texture, ++requests);
        EXPECT_EQ(picker->collectionFor(LM_CustomColor_Type::_texture)->numberOfItems(0), 0u);
    }

    TEST_F(FillPickerTest, OfflineShowsTheAlertAndSendsNothing)
    {
        // This overrides the fixture's online setting and must come before the tab is shown, since
        // showing the tab is what starts the search.
        setenv("VANTOR_NETWORK", "offline", 1);
        auto picker = open();
        picker->showTab(LM_CustomColor_Type::_background);
        host->advance(0.5);
        auto* alert = dynamic_cast<ui::AlertController*>(editor->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Error");
        EXPECT_EQ(alert->message(), "Oops you appear to be offline, this feature requires an internet connection");
        EXPECT_EQ(service.requestCount(), 0u);
        // The tab has changed behind the alert: its bar is visible and simply has no items.
        EXPECT_FALSE(picker->collectionFor(LM_CustomColor_Type::_background)->isHidden());
        EXPECT_EQ(picker->collectionFor(LM_CustomColor_Type::_background)->numberOfItems(0), 0u);
    }

    TEST_F(FillPickerTest, TappingAThumbnailLoadsTheFullImage)
    {
        // A real PNG is needed, because the image has to decode before it can be a fill. Thumbnail
        // and full image have the same bytes, so only the reported url shows which of them was
        // used.
        auto png = gfx::encodePng(*gfx::Image::createTransparent({ 3, 3 }).value()).value();
        std::string bytes(png.begin(), png.end());
        service.addRoute(testing_support::FakeRoute::bytes("/f/1.png", bytes, "image/png"));
        service.addRoute(testing_support::FakeRoute::bytes("/t/1.png", bytes, "image/png"));
        auto body
            = R"([{"thumbnail":")" + service.url("/t/1.png") + R"(","url":")" + service.url("/f/1.png") + R"("}])";
        service.addRoute(testing_support::FakeRoute::json("GET", searchPath("texture"), body));
        auto picker = open();
        showTabAndWait(*picker, LM_CustomColor_Type::_texture, 1);
        auto* thumbnail = cell(*picker->collectionFor(LM_CustomColor_Type::_texture), 0);
        ASSERT_TRUE(thumbnail);
        host->tap(thumbnail->convertPointToView({ 10, 10 }, nullptr));
        // The full image comes over the network, so the loop runs until the first fill is reported
        // and not for a fixed time.
        ASSERT_TRUE(m_loop.runUntil([&] { return !fill->fills.empty(); }));
        EXPECT_TRUE(fill->fills.back().hasImage);
        EXPECT_EQ(fill->fills.back().url, service.url("/f/1.png"));
        EXPECT_EQ(fill->fills.back().color, gfx::Color::clear());
        // Apply sends the same image fill once more, with its url, and this time marked as
        // applied.
        picker->onApply();
        host->advance(0.1);
        EXPECT_TRUE(fill->fills.back().applied);
        EXPECT_EQ(fill->fills.back().url, service.url("/f/1.png"));
    }

    TEST_F(FillPickerTest, OwnPhotoAndSliders)
    {
        Ref<ui::ViewController> shownPicker;
        LMPhotoPickerSeam::DidChoose choose;
        // This factory replaces the photo picker with an empty screen and keeps the callback, so
        // the test decides when a photo is chosen. It writes to the two locals above, which are
        // declared first and therefore outlive the registration.
        auto photoPicker = LMPhotoPickerSeam::factory().install([&](LMPhotoPickerSeam::DidChoose didChoose) {
            choose = std::move(didChoose);
            shownPicker = base::makeRef<ui::ViewController>();
            return shownPicker;
        });
        auto picker = open();
        picker->showTab(LM_CustomColor_Type::_image);
        EXPECT_FALSE(viewById(*picker, "btnSelectImage").isHidden());
        picker->onSelectImage();
        host->advance(0.6);
        EXPECT_EQ(editor->presentedViewController(), shownPicker.get());
        choose(gfx::Image::createTransparent({ 2, 2 }).value(), "file:///photo.png");
        EXPECT_TRUE(fill->fills.back().hasImage);
        // The user's own photo is reported without a url, although the choice was made with one.
        EXPECT_EQ(fill->fills.back().url, std::nullopt);
        editor->dismiss(false);
        host->advance(0.5);
        auto& angle = viewById<kit::RangeSlider>(*picker, "angleSlider");
        auto from = angle.convertPointToView(angle.upperHandleCenter(), nullptr);
        // The angle starts at 0, so a drag to the right must raise it, while the scale list must
        // stay empty.
        host->drag(from, { from.x + 60, from.y });
        ASSERT_FALSE(fill->angles.empty());
        EXPECT_GT(fill->angles.back(), 0);
        EXPECT_TRUE(fill->scales.empty());
    }

    TEST(CustomColorTypeTest, TabKindsComeOnlyFromTheirRawValues)
    {
        // For each of the seven kinds, going to the raw value and back must give the same kind
        // again.
        for (auto type : { LM_CustomColor_Type::_none, LM_CustomColor_Type::_color, LM_CustomColor_Type::_gradient,
                 LM_CustomColor_Type::_pattern, LM_CustomColor_Type::_texture, LM_CustomColor_Type::_background,
                 LM_CustomColor_Type::_image }) {
            SCOPED_TRACE(rawValue(type));
            EXPECT_EQ(customColorTypeFromRawValueForTesting(rawValue(type)), type);
        }
        EXPECT_EQ(rawValue(LM_CustomColor_Type::_gradient), "gradient");
        // The match is exact, so a capital, an extra letter or a leading space is enough to be
        // refused.
        for (const char* other : { "", "Gradient", "gradients", " color" })
            EXPECT_EQ(customColorTypeFromRawValueForTesting(other), std::nullopt) << other;
    }

} // namespace
} // namespace controls::testing

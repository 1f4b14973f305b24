/*
 * Runs a panel for picking one colour, in which presets, opacity slider, eyedropper and colour
 * dialog all end in report. That method stores the colour, moves the slider and informs the
 * caller, so the caller is up to date before Apply is pressed. orgColor keeps the opening colour
 * for Cancel. The end of the code registers the module's scenes, through which the panels are
 * created by name.
 */
#include "controls/LMMainColorPicker.h"

#include "controls/ColorPickerSupport.h"
#include "controls/ColorPresets.h"
#include "controls/LMColorPicker.h"
#include "controls/LMEnterColorHexVC.h"
#include "controls/LMMainCustomColorPicker.h"
#include "controls/PanelChrome.h"
#include "platform/kit/ColorDialog.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"

namespace controls {

// Sets fields and touches no view, so it belongs before the view loads; called later, it would
// leave the slider and grid showing the old colour.
void LMMainColorPicker::configure(
    std::optional<gfx::Color> color, Ref<ui::ViewController> presenting, std::function<void(gfx::Color)> handler)
{
    orgColor = color.value_or(gfx::Color::white());
    currentColor = orgColor;
    mViewController = std::move(presenting);
    completion = std::move(handler);
}

void LMMainColorPicker::loadView()
{
    // The two middle buttons sit around the centre: at a width of 360, "Pick" spans 100 to 170 and
    // "More" 190 to 260.
    auto root = makeCancelApplyPanel(
        kPanelHeight, { 8, 4, 70, 36 }, [this] { onCancel(); }, [this] { onApply(); });
    double width = root->bounds().size.width;
    auto eyeDropper = makePanelButton(
        "Pick", "btnEyeDropper", { width / 2 - 80, 4, 70, 36 }, [this](ui::Button&) { onEyeDropper(); });
    root->addSubview(eyeDropper);
    root->addSubview(makePanelButton(
        "More", "btnMoreColors", { width / 2 + 10, 4, 70, 36 }, [this](ui::Button& sender) { onMoreColors(sender); }));
    addColorGrid(*root, { 0, 44, width, 90 }, 140);
    setView(root);
}

void LMMainColorPicker::viewDidLoad()
{
    LMToolBaseVC::viewDidLoad();
    setupColorPanel();
}

void LMMainColorPicker::setupColorPanel()
{
    setUpColorGrid(this);
    colorsCollectionView->setDataSource(this);
    colorsCollectionView->setDelegate(this);
    refreshOpacitySlider();
}

void LMMainColorPicker::refreshOpacitySlider()
{
    showOpacity(*opacitySlider, currentColor.alpha);
}

// currentColor is stored before the handler runs, so a handler that reads it sees the new colour.
void LMMainColorPicker::report(gfx::Color color)
{
    currentColor = color;
    refreshOpacitySlider();
    if (completion)
        completion(color);
}

void LMMainColorPicker::popSelf()
{
    closePanel(*this);
}

void LMMainColorPicker::onCancel()
{
    cancel();
}

void LMMainColorPicker::cancel()
{
    if (cancelled)
        cancelled();
    // Goes to the handler directly and not through report, leaving currentColor and the slider as
    // they are while the panel closes.
    if (completion)
        completion(orgColor);
    popSelf();
}

// Sends nothing, as the handler already has the last colour.
void LMMainColorPicker::onApply()
{
    popSelf();
}

void LMMainColorPicker::onEyeDropper()
{
    startEyeDropper();
}

void LMMainColorPicker::startEyeDropper()
{
    startCanvasEyeDropper(*this, currentColor);
}

void LMMainColorPicker::eyeDropperDidPickColor(gfx::Color color)
{
    report(color);
}

void LMMainColorPicker::onMoreColors(ui::View& sender)
{
    showSystemColorPicker(sender);
}

void LMMainColorPicker::showSystemColorPicker(ui::View& sender)
{
    // The callback captures nothing and is handed the panel; the cast holds because the panel
    // passed in is this class.
    presentSystemColorDialog(*this, sender, currentColor,
        [](ui::ViewController& self, gfx::Color color) { static_cast<LMMainColorPicker&>(self).report(color); });
}

void LMMainColorPicker::rangeSliderDidChange(kit::RangeSlider&, double, double selectedMaximum)
{
    // Only the upper handle counts. Moved to 0.4, it keeps red, green and blue and changes the
    // alpha to 0.4.
    report(currentColor.withAlpha(selectedMaximum));
}

size_t LMMainColorPicker::numberOfItems(ui::CollectionView&, size_t)
{
    return colorItemList().size();
}

Ref<ui::CollectionViewCell> LMMainColorPicker::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto color = presetColor(path.item);
    return ColorGrid::cell(grid, path, color, color == currentColor);
}

void LMMainColorPicker::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    report(presetColor(path.item));
    // Has to follow report, because cellForItem marks the cell that equals currentColor.
    grid.reloadData();
}

// Has to run before a storyboard is asked for one of these identifiers. Each factory makes a new
// object, so no state passes from one opening to the next.
void registerControlsScenes()
{
    ui::Storyboard::registerScene(LMToolBaseVC::kStoryboardName, LMMainColorPicker::kIdentifier,
        [] { return base::makeRef<LMMainColorPicker>(); });
    ui::Storyboard::registerScene(LMToolBaseVC::kStoryboardName, LMMainCustomColorPicker::kIdentifier,
        [] { return base::makeRef<LMMainCustomColorPicker>(); });
    ui::Storyboard::registerScene(
        LMToolBaseVC::kStoryboardName, LMColorPicker::kIdentifier, [] { return base::makeRef<LMColorPicker>(); });
    ui::Storyboard::registerScene(
        "PhotoEdit", LMEnterColorHexVC::kIdentifier, [] { return base::makeRef<LMEnterColorHexVC>(); });
}

} // namespace controls

/*
 * Fills the root row of the bottom tool navigation and turns a tap on it into the panel, picker or
 * canvas action behind the tool. buildToolList derives the row from the canvas's mode, emoji flag
 * and editable video, once on load and again when the editing screen reports the canvas set up;
 * the cells, the row's width and the taps then work from the resulting toolList. The editing
 * screen and the canvas are held weakly and locked at each use. Appearing gives the header an undo
 * manager and disappearing takes it away, so the panel shown next can set its own.
 */
#include "editor/screens/LMEditSubMenuMainVC.h"

#include "controls/LMToolBaseVC.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMVideoBackground.h"
#include "editor/screens/EditMainHost.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/PaintBorderPanels.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/LMGraphicListInputs.h"
#include "shell/NamedColors.h"

namespace {

// loadView registers the cell class under this name and cellForItem dequeues by it, so both must
// use the same constant.
constexpr const char* kCellIdentifier = "ItemCell";
// cellForItem finds the two subviews of a recycled cell by these tags, so they have to differ from
// each other.
constexpr int kIconTag = 100;
constexpr int kTitleTag = 101;

// The tools' icons and titles take the text colour of the appearance in force; the icons are single-colour
// line drawings, so they are shown as templates in it.
ui::DynamicColor toolTextColor()
{
    return shell::NamedColors::textWhite().value_or(ui::DynamicColor::label());
}

// "ItemCell": the icon above its title.
class LMEditToolCell final : public ui::CollectionViewCell {
public:
    // The subviews are made once per cell; cellForItem only swaps their content when the cell is
    // reused.
    explicit LMEditToolCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
    {
        // In a 75-point cell, 22 points on the left and 30 of icon leave 23 on the right, so the
        // icon is centred to within a point. The title spans the whole cell and centres its text
        // instead.
        auto icon = ui::ImageView::create(gfx::Rect { 22, 14, 30, 30 });
        icon->setTag(kIconTag);
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        icon->setTintColor(toolTextColor());
        contentView().addSubview(icon);
        auto title = ui::Label::create({ 0, 50, 75, 18 });
        title->setTag(kTitleTag);
        title->setFont(text::Font::systemFont(11));
        title->setTextColor(toolTextColor());
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }
};

// A panel of the "EditorTool" storyboard on the bottom tool stack; one not registered says so.
void pushStoryboardPanel(LMEditMainVC& main, std::string_view className)
{
    auto panel = controls::LMToolBaseVC::instantiate<controls::LMToolBaseVC>(className);
    // Both checks come before the pop, so a panel that cannot be opened leaves the stack as it
    // was.
    if (!panel || !main.navBottomTool()) {
        LMEditMainVC::panelNotAvailable(std::string(className));
        return;
    }
    // Back to the grid first, so the new panel replaces whatever was open instead of piling up on
    // it.
    main.popBottomToolsToRoot();
    main.navBottomTool()->pushViewController(panel, false);
}

} // namespace

// The frames here assume a width of 390 and hold only until viewDidLayoutSubviews sets them from
// the real width. It repeats the same tops and heights, so a change to one of those has to be made
// in both places.
void LMEditSubMenuMainVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, 120 });
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    auto layout = base::makeRef<ui::CollectionViewFlowLayout>();
    // The collection is 84 points high, room for one 80-point item per column, which keeps the
    // tools in a single row that scrolls sideways.
    layout->setItemSize({ kItemWidth, 80 });
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    // The 10 points on the left and on the right are the 20 that buildToolList adds to the width
    // of the items; change them together.
    layout->setSectionInset({ 0, 10, 0, 10 });
    toolCollectionView = ui::CollectionView::create({ 0, 30, 390, 84 }, layout);
    toolCollectionView->setAccessibilityIdentifier("toolCollectionView");
    toolCollectionView->setBackgroundColor(gfx::Color::clear());
    toolCollectionView->registerClass<LMEditToolCell>(kCellIdentifier);
    root->addSubview(toolCollectionView);

    lblTapEditBackgroundImage = ui::Label::create({ 10, 4, 370, 22 });
    lblTapEditBackgroundImage->setAccessibilityIdentifier("lblTapEditBackgroundImage");
    lblTapEditBackgroundImage->setText("Tap the background image to edit it");
    lblTapEditBackgroundImage->setFont(text::Font::systemFont(12));
    lblTapEditBackgroundImage->setTextColor(
        shell::NamedColors::text_subtool_default().value_or(ui::DynamicColor(gfx::Color::lightGray())));
    lblTapEditBackgroundImage->setTextAlignment(text::TextAlignment::Center);
    root->addSubview(lblTapEditBackgroundImage);

    viewVideoPlayButton = ui::View::create({ 0, 120, 390, 60 });
    viewVideoPlayButton->setAccessibilityIdentifier("viewVideoPlayButton");
    btnVideoPlay = ui::Button::create(ui::ButtonType::System, { 170, 8, 50, 44 });
    btnVideoPlay->setAccessibilityIdentifier("btnVideoPlay");
    btnVideoPlay->setTitle(std::string("▶"));
    // The glyph follows the selected state, so setSelected alone switches between play and pause.
    btnVideoPlay->setTitle(std::string("❚❚"), ui::ControlState::Selected);
    // A strong reference captured here would form a cycle: the controller holds the button and the
    // button holds the action.
    btnVideoPlay->addAction([this](ui::Control&) { toggleVideoPlayback(); }, ui::ControlEvent::TouchUpInside);
    viewVideoPlayButton->addSubview(btnVideoPlay);
    root->addSubview(viewVideoPlayButton);
    setView(root);
}

void LMEditSubMenuMainVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    mEditMainVC = editMainHosting(*this);
    const auto& canvas = LMEditorView::current();
    mEditorView = canvas;
    // With no canvas yet the mode falls back to design; canvasDidSetUp reads it again.
    lmMode = canvas ? canvas->inputs().mEditMode : shell::LM_MODE::_DESIGN;
    buildToolList();
}

// Needs the view to be loaded, because buildToolList uses the collection and the play button
// without checking them. If the canvas is gone, the mode read earlier stays in force.
void LMEditSubMenuMainVC::canvasDidSetUp()
{
    auto canvas = mEditorView.lock();
    if (canvas)
        lmMode = canvas->inputs().mEditMode;
    buildToolList();
    // A canvas opened from a template stays on the grid whatever its mode; the opening panels
    // below are for the others.
    if (canvas && canvas->document().isOpenFromTemplate())
        return;
    // The queued block holds the grid weakly, so if the screen closes before the block runs, no
    // panel is pushed.
    if (lmMode == shell::LM_MODE::_COLLAGE) {
        // The editing screen is still loading its view, which would lay the grid's view over a panel pushed now;
        // the panel follows as soon as the screen has loaded.
        base::DispatchQueue::main().async([weakSelf = base::weakSelf(this)] {
            if (auto self = weakSelf.lock())
                self->openCollagePanel();
        });
        return;
    }
    // Unlike the collage panel, the touch-up menu opens within this call.
    if (lmMode == shell::LM_MODE::_TOUCHUP) {
        if (auto main = mEditMainVC.lock())
            openTouchupMenu(*main);
    }
}

void LMEditSubMenuMainVC::buildToolList()
{
    auto canvas = mEditorView.lock();
    refreshVideoPlayButton();
    auto target = shell::AppData::shared().appTarget;
    // The list is refilled before reloadData below, so the collection counts and draws from the
    // same list. Without a canvas both flags passed to editToolTypes are false.
    toolList.clear();
    for (auto type : editToolTypes(lmMode, canvas != nullptr, canvas && canvas->inputs().isEmojiEditMode,
             canvas && canvas->videoBackground().isEditableVideo()))
        toolList.push_back(base::makeRef<LMEditToolItem>(type, target));
    toolCollectionView->setDataSource(this);
    toolCollectionView->setDelegate(this);
    toolCollectionView->setPagingEnabled(false);
    // Item widths plus the two section insets: four tools give 75 * 4 + 20 = 320, six give 470.
    // Only viewDidLayoutSubviews applies this value, hence the layout request at the end.
    layoutCollectionWidth = kItemWidth * double(toolList.size()) + 30 - 10;
    toolCollectionView->reloadData();
    view().setNeedsLayout();
}

void LMEditSubMenuMainVC::refreshVideoPlayButton()
{
    auto canvas = mEditorView.lock();
    auto main = mEditMainVC.lock();
    // The source type comes from the editing screen and the playing mode from the canvas, so with
    // the canvas gone a video project still shows the button, unselected.
    viewVideoPlayButton->setHidden(!main || main->canvasInputs.editSourceType != shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    btnVideoPlay->setSelected(canvas && canvas->videoBackground().videoIsPlayingMode());
}

void LMEditSubMenuMainVC::toggleVideoPlayback()
{
    // The button's own state is what gets flipped, and the canvas is then set from it. If the
    // button were out of step, a tap would send the mode the canvas already has;
    // refreshVideoPlayButton keeps the two together.
    btnVideoPlay->setSelected(!btnVideoPlay->isSelected());
    if (auto canvas = mEditorView.lock())
        canvas->videoBackground().setPlaying(btnVideoPlay->isSelected());
}

void LMEditSubMenuMainVC::openCollagePanel()
{
    // The panel lives with the collage lists, above the editor; it is made by its name.
    auto panel = controls::LMToolBaseVC::instantiate<controls::LMToolBaseVC>("LMEditCollageVC");
    if (!panel) {
        LMEditMainVC::panelNotAvailable("collage panel (LMEditCollageVC)");
        return;
    }
    // Pushed on the grid's own navigation without popping first, and skipped when the grid is not
    // in a navigation stack.
    if (auto* navigation = navigationController())
        navigation->pushViewController(panel, false);
}

void LMEditSubMenuMainVC::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    double width = view().bounds().size.width;
    // A row narrower than the view is centred, a wider one fills the view and scrolls. At a width
    // of 390, four tools take 320 and start at x = 35, while six would need 470 and get 390 from x
    // = 0.
    double rowWidth = std::min(layoutCollectionWidth, width);
    toolCollectionView->setFrame({ (width - rowWidth) / 2, 30, rowWidth, 84 });
    lblTapEditBackgroundImage->setFrame({ 10, 4, width - 20, 22 });
    viewVideoPlayButton->setFrame({ 0, 120, width, 60 });
}

void LMEditSubMenuMainVC::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    shell::logScreenView("LMEditSubMenuMainVC");
    auto main = mEditMainVC.lock();
    auto canvas = mEditorView.lock();
    // Set on each appearance, so the grid does not depend on how the panel before it left the
    // header.
    if (main) {
        main->viewTopBar()->setHidden(false);
        main->btnEditBack()->setHidden(true);
        main->btnEditDelete()->setHidden(true);
    }
    if (canvas) {
        canvas->touchupContainerView()->setHidden(true);
        canvas->btnCompare()->setHidden(true);
    }
    // The canvas takes its playing mode when it is set up, after the grid was built.
    refreshVideoPlayButton();
    // The hint can show on the first two appearances: the count goes 0 to 1, then 1 to 2, and from
    // the third on the label is hidden. An appearance counts even when the canvas's source is not
    // an image and the hint stays hidden.
    if (mInteractionCount > 1) {
        lblTapEditBackgroundImage->setHidden(true);
    } else {
        ++mInteractionCount;
        lblTapEditBackgroundImage->setHidden(
            !(canvas && canvas->inputs().editSourceType == shell::LM_EDIT_SOURCE_TYPE::_IMAGE));
    }
    if (main) {
        // A selected design background keeps its own undo stack in the header (its edit panel would own it).
        bool background
            = canvas && canvas->isActiveStateMainEditing() && canvas->designBackground().designBackupManager();
        // Without a selected background the canvas's main manager is used, and without a canvas
        // none. The header is refreshed only after this, so its buttons reflect the stack just
        // set.
        main->setActiveBackupManager(background ? canvas->designBackground().designBackupManager()
                                                : (canvas ? canvas->mainBackupManager() : nullptr));
        main->refreshUndoRedoMenu();
        main->resetEditorPosition(true);
    }
}

// Relies on the outgoing screen being told before the incoming one: a panel such as
// LMGIFObjectEditVC sets its own manager in viewWillAppear, and clearing it afterwards would leave
// the header without an undo stack.
void LMEditSubMenuMainVC::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (auto main = mEditMainVC.lock()) {
        main->viewTopBar()->setHidden(true);
        main->setActiveBackupManager(nullptr);
        main->refreshUndoRedoMenu();
    }
}

size_t LMEditSubMenuMainVC::numberOfItems(ui::CollectionView&, size_t)
{
    return toolList.size();
}

Ref<ui::CollectionViewCell> LMEditSubMenuMainVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(kCellIdentifier, path);
    // The cast gives null for a missing subview as well as for one of another type, so the checks
    // below cover both.
    auto* icon = dynamic_cast<ui::ImageView*>(cell->viewWithTag(kIconTag));
    auto* title = dynamic_cast<ui::Label*>(cell->viewWithTag(kTitleTag));
    if (path.item < toolList.size()) {
        auto& item = *toolList[path.item];
        if (icon) {
            icon->setImage(item.icon);
            icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        }
        if (title)
            title->setText(item.title.value_or(""));
        cell->setAccessibilityIdentifier("tool_" + std::string(rawValue(item.toolType)));
        // A recycled cell may have been hidden by the branch below, so showing its content again
        // is part of filling it.
        cell->contentView().setHidden(false);
    } else {
        // A path beyond the list gets an emptied, hidden cell, so nothing of the tool it showed
        // before remains.
        if (icon)
            icon->setImage(nullptr);
        if (title)
            title->setText("");
        cell->contentView().setHidden(true);
    }
    return cell;
}

void LMEditSubMenuMainVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // The same bound as in cellForItem: a tap on a path beyond the list starts nothing.
    if (path.item < toolList.size())
        startTool(toolList[path.item]->toolType);
}

void LMEditSubMenuMainVC::openStickerBrowser()
{
    // The canvas is locked here only to make sure it still exists; the editing screen does the
    // opening.
    if (auto main = mEditMainVC.lock(); main && mEditorView.lock())
        main->openGraphicBrowser();
}

void LMEditSubMenuMainVC::openBorders()
{
    if (auto main = mEditMainVC.lock(); main && mEditorView.lock())
        openBorderPicker(*main);
}

void LMEditSubMenuMainVC::startTool(LM_EDIT_TOOL_TYPE type)
{
    // This strong reference keeps the canvas alive until the tool has been started.
    auto canvas = mEditorView.lock();
    using T = LM_EDIT_TOOL_TYPE;
    switch (type) {
    case T::_NONE:
        return;
    case T::_BACKGROUND:
        if (canvas) {
            if (auto main = mEditMainVC.lock())
                main->pushToolPanel({ LMToolPanelRequest::Kind::CanvasSettings, LM_ImageEdit_Mode::_NONE, nullptr });
        }
        return;
    case T::_IMAGES:
        if (canvas)
            canvas->showPhotoPicker(true);
        return;
    case T::_TEXT:
        if (canvas) {
            // Collages take the short text menu: plain text or meme captions.
            if (auto main = mEditMainVC.lock(); main && lmMode == shell::LM_MODE::_COLLAGE)
                pushStoryboardPanel(*main, "LMEditTextMainMenuVC");
            else if (main)
                main->openAddTextMenu();
        }
        return;
    case T::_MEME:
        if (auto main = mEditMainVC.lock(); canvas && main)
            pushStoryboardPanel(*main, "LMMemeMenuVC");
        return;
    // This case and the border one make no check here, since the methods they call test for the
    // screen and the canvas themselves.
    case T::_GRAPHICS:
        openStickerBrowser();
        return;
    case T::_STICKER_PACKS:
        if (auto main = mEditMainVC.lock(); canvas && main)
            pushStoryboardPanel(*main, "LMStickerSubMenuVC");
        return;
    case T::_BORDER:
        openBorders();
        return;
    case T::_PAINT:
        if (auto main = mEditMainVC.lock(); canvas && main)
            openPaintPanel(*main);
        return;
    case T::_DRAW:
        if (canvas) {
            if (auto main = mEditMainVC.lock())
                main->startDrawing();
        }
        return;
    case T::_RESIZE:
        if (auto main = mEditMainVC.lock(); canvas && main)
            main->openCanvasSizeChooser();
        return;
    // Needs no canvas, unlike the other tools.
    case T::_COLLAGE:
        openCollagePanel();
        return;
    case T::_CUTOUT:
        if (canvas)
            canvas->openCutoutTool();
        return;
    // Any type without a case of its own is taken for an emoji part. One that emojiGraphicMode
    // maps to _NONE opens nothing, so a new tool added without a case can fail silently.
    default:
        if (auto main = mEditMainVC.lock(); canvas && main)
            openEmojiGraphicList(*main, emojiGraphicMode(type));
        return;
    }
}

void LMEditSubMenuMainVC::openEmojiGraphicList(LMEditMainVC& main, LM_EMOJI_GRAPHIC_MODE mode)
{
    if (mode == LM_EMOJI_GRAPHIC_MODE::_NONE)
        return;
    // A reference into the map, which adds an empty entry on first use; assigning to it below
    // stores the screen. After a failure the entry stays empty and the next tap tries again.
    auto& kept = mEmojiGraphicListVCs[mode];
    if (!kept) {
        auto storyboard = ui::Storyboard::named(LMPhotoEditBaseVC::kStoryboardName);
        auto screen = storyboard ? storyboard->instantiateViewController("LMGraphicListVC") : nullptr;
        // A missing storyboard, a missing screen and a screen that takes no inputs all end as null
        // here, so one check covers the three.
        auto* receiver = dynamic_cast<shell::LMGraphicListInputReceiver*>(screen.get());
        if (!receiver) {
            base::log("LMEditSubMenuMainVC: the emoji part list ", int(mode),
                " (LMGraphicListVC) is not registered; nothing was opened");
            return;
        }
        // The inputs are given once, before the first presentation; a kept screen is presented
        // again without them.
        shell::LMGraphicListInputs inputs;
        inputs.emojiGraphicMode = int(mode);
        receiver->applyGraphicListInputs(inputs);
        // Stored only after the inputs are applied, so the map does not hold a half-prepared
        // screen.
        kept = screen;
    }
    main.present(kept, true);
}

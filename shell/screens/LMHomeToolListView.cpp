/*
 * Shows the home's horizontal strip of tools and opens the screen behind each. create() has the
 * constructor build the collection view, then setupToolList fills toolList for the edition in
 * AppData and connects the strip as data source and delegate. An item's position in toolList is
 * both its place on screen and the index that resolves a tap. didSelectTool switches on the tool's
 * type and opens screens through the home, which is held weakly: without a live homeBaseVC, taps
 * do nothing.
 */
#include "shell/screens/LMHomeToolListView.h"
#include "shell/screens/LMHomeBaseVC.h"

#include <algorithm>

#include "photoedit/ArtworkImageView.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/CutoutInputs.h"
#include "shell/NamedColors.h"
#include "shell/screens/HomeSupport.h"
#include "shell/screens/LMHomeToolItem.h"
#include "shell/screens/LMHomeToolSourceVC.h"

namespace shell::screens {

namespace {

    // Cells sit 10 apart and the strip keeps 10 at either end, 4 above and below.
    constexpr double kItemSpacing = 10;
    constexpr double kStripInsetX = 10;
    constexpr double kStripInsetY = 4;

    // A cell's parts, laid out for a cell one tool wide.
    constexpr gfx::Rect kIconFrame { 7.5, 4, 60, 60 };
    constexpr gfx::Rect kTitleFrame { 0, 68, LMHomeToolListView::kToolWidth, 34 };
    // Overlaps the icon's top right corner: the badge spans x 45 to 75 and y 0 to 16, the icon x
    // 7.5 to 67.5 and y 4 to 64.
    constexpr gfx::Rect kNewBadgeFrame { 45, 0, 30, 16 };

    class LMHomeToolCell final : public ui::CollectionViewCell {
    public:
        LMHomeToolCell()
            : igvIcon(photoedit::ArtworkImageView::create(kIconFrame))
            , lblTitle(ui::Label::create(kTitleFrame))
            , igvNew(ui::Label::create(kNewBadgeFrame))
        {
            igvIcon->setContentMode(ui::ContentMode::ScaleAspectFit);
            lblTitle->setFont(text::Font::systemFont(11, text::FontWeight::Medium));
            lblTitle->setTextAlignment(text::TextAlignment::Center);
            lblTitle->setNumberOfLines(2);
            lblTitle->setTextColor(NamedColors::app_white().value_or(ui::DynamicColor::label()));
            // The badge of a new tool.
            igvNew->setText("NEW");
            igvNew->setFont(text::Font::systemFont(9, text::FontWeight::Bold));
            igvNew->setTextAlignment(text::TextAlignment::Center);
            igvNew->setTextColor(ui::DynamicColor(gfx::Color::white()));
            igvNew->setBackgroundColor(gfx::Color::fromRGBA8(255, 59, 48));
            // Half of 16 is 8, which rounds the ends fully; the clipping below cuts the background
            // to that shape.
            igvNew->layer().setCornerRadius(kNewBadgeFrame.height() / 2);
            igvNew->setClipsToBounds(true);
            contentView().addSubview(igvIcon);
            contentView().addSubview(lblTitle);
            // Added last so that it lies over the icon.
            contentView().addSubview(igvNew);
        }

        // Sets each varying part on every call, because a reused cell still carries its previous
        // tool; without setHidden a NEW badge could turn up on the wrong one. Tools that share an
        // icon also share the identifier.
        void configure(const LMHomeToolItem& item)
        {
            igvIcon->setArtwork(item.icon());
            lblTitle->setText(item.title);
            igvNew->setHidden(!item.isNew);
            setAccessibilityIdentifier("homeTool." + item.iconName);
        }

        Ref<photoedit::ArtworkImageView> igvIcon;
        Ref<ui::Label> lblTitle;
        Ref<ui::Label> igvNew;
    };

    // Any screen that is not a navigation controller counts as not empty.
    bool isEmptyNavigation(ui::ViewController& screen)
    {
        auto* navigation = dynamic_cast<ui::NavigationController*>(&screen);
        return navigation && navigation->viewControllers().empty();
    }

} // namespace

// The constructor alone leaves a strip without tools, data source or delegate, so both steps are
// needed.
Ref<LMHomeToolListView> LMHomeToolListView::create()
{
    auto view = base::makeRef<LMHomeToolListView>();
    view->setupToolList();
    return view;
}

LMHomeToolListView::LMHomeToolListView()
    : ui::View(gfx::Rect { 0, 0, ui::Screen::main().bounds().width(), kHeight })
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    // A cell and the gap after it together take kToolWidth.
    layout->setItemSize({ kToolWidth - kItemSpacing, kHeight - 2 * kStripInsetY });
    layout->setMinimumLineSpacing(kItemSpacing);
    layout->setMinimumInteritemSpacing(kItemSpacing);
    layout->setSectionInset({ kStripInsetY, kStripInsetX, kStripInsetY, kStripInsetX });
    toolCollectionView = ui::CollectionView::create(bounds(), layout);
    toolCollectionView->setShowsHorizontalScrollIndicator(false);
    toolCollectionView->setBackgroundColor(gfx::Color::clear());
    toolCollectionView->setAccessibilityIdentifier("toolCollectionView");
    setAccessibilityIdentifier("homeToolList");
    addSubview(toolCollectionView);
}

LMHomeToolListView::~LMHomeToolListView()
{
    // Someone may still hold the grid; it must not call back into a strip that is gone.
    toolCollectionView->setDataSource(nullptr);
    toolCollectionView->setDelegate(nullptr);
}

// Meant to run once per strip: buildToolList appends, so a second call would list the tools twice.
void LMHomeToolListView::setupToolList()
{
    buildToolList();
    toolCollectionView->registerClass<LMHomeToolCell>("homeToolCell");
    toolCollectionView->setDataSource(this);
    toolCollectionView->setDelegate(this);
    // Width of the whole content: n cells of kToolWidth - 10, n - 1 gaps of 10 and two insets of
    // 10 make n * kToolWidth + 10, so 5 tools need 5 * kToolWidth + 10. The list must be built
    // first.
    toolCollectionWidth = double(toolList.size()) * kToolWidth + 2 * kStripInsetX - kItemSpacing;
    setNeedsLayout();
}

// The edition comes from AppData, not from the home that holds the strip. With no default case, an
// edition not listed here gets an empty strip, as _NONE does.
void LMHomeToolListView::buildToolList()
{
    using I = LMHomeToolItem;
    using T = shell::LM_APP_TARGET;
    switch (AppData::shared().appTarget) {
    case T::_VANTOR:
        toolList.insert(toolList.end(),
            { I::aiImageTool(), I::editPhotoOrVideo(), I::backgroundEraser(), I::blankCanvas(), I::collage(),
                I::memeTool(), I::emojiTool(), I::appIconTool(), I::coverTool(), I::stickerTool() });
        break;
    case T::_NONE:
        break;
    // The _VANTOR list without the blank canvas.
    case T::_LUMETTO:
        toolList.insert(toolList.end(),
            { I::aiImageTool(), I::editPhotoOrVideo(), I::backgroundEraser(), I::collage(), I::memeTool(),
                I::emojiTool(), I::appIconTool(), I::coverTool(), I::stickerTool() });
        break;
    case T::_Jestora:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::aiImageTool(), I::blankCanvas(), I::collage() });
        break;
    // These editions offer startWithPhoto, which leaves out videos, in place of editPhotoOrVideo,
    // and have no collage.
    case T::_Glyphor:
    case T::_Facette:
        toolList.insert(
            toolList.end(), { I::blankCanvas(), I::backgroundEraser(), I::startWithPhoto(), I::aiImageTool() });
        break;
    case T::_Talewisp:
    case T::_Foliant:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::blankCanvas(), I::collage(), I::aiImageTool() });
        break;
    case T::_Pinwell:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::aiImageTool(), I::blankCanvas(), I::collage(),
                I::memeTool(), I::coverTool() });
        break;
    case T::_Lettrix:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::aiImageTool(), I::blankCanvas(), I::collage(),
                I::memeTool() });
        break;
    // The one edition with aiStickerTool. openMagicAI tests for the same edition, so the two must
    // change together.
    case T::_Decalio:
        toolList.insert(toolList.end(),
            { I::aiStickerTool(), I::blankCanvas(), I::backgroundEraser(), I::startWithPhoto(), I::appIconTool(),
                I::emojiTool() });
        break;
    }
}

// When the tools need less than the strip's width, the grid narrows to fit them and stays at the
// left edge; otherwise it fills the strip and its content scrolls.
void LMHomeToolListView::layoutSubviews()
{
    ui::View::layoutSubviews();
    double width = std::min(bounds().width(), toolCollectionWidth);
    toolCollectionView->setFrame({ 0, 0, width, bounds().height() });
}

Ref<ui::CollectionViewCell> LMHomeToolListView::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell("homeToolCell", path);
    auto* toolCell = dynamic_cast<LMHomeToolCell*>(cell.get());
    if (!toolCell)
        return cell;
    bool inList = path.item < toolList.size();
    if (inList)
        toolCell->configure(*toolList[path.item]);
    // Runs for valid items too, so that a cell hidden for an index past the list shows again when
    // it is reused.
    toolCell->contentView().setHidden(!inList);
    return cell;
}

void LMHomeToolListView::didSelectTool(ui::IndexPath path)
{
    if (path.item >= toolList.size())
        return;
    auto home = homeBaseVC.lock();
    if (!home)
        return;
    // The edition is set before the push because the source screen needs it before its view loads.
    auto pushSource = [&](shell::LM_APP_TARGET target) {
        if (auto source = LMHomeToolSourceVC::instantiate()) {
            source->setAppTarget(target);
            homesupport::push(*home, source);
        }
    };
    switch (toolList[path.item]->toolType) {
    case LM_Home_TOOL_TYPE::_NONE:
        break;
    case LM_Home_TOOL_TYPE::_MAGIC_AI:
        openMagicAI();
        break;
    case LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO:
    case LM_Home_TOOL_TYPE::_EDIT_PHOTO:
        // Both photo tools share this branch; only _EDIT_PHOTO_VIDEO allows videos.
        LMHomeBaseVC::presentPhotoChooser(*home, toolList[path.item]->toolType == LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO);
        break;
    case LM_Home_TOOL_TYPE::_BACKGROUND_ERASER:
        openBackgroundEraser();
        break;
    case LM_Home_TOOL_TYPE::_BLANK_CANVAS:
        // The Design scene is presented over the home; if there is none, a blank design is pushed
        // instead.
        if (auto screen = homesupport::initialScene("Design"))
            home->present(screen, true);
        else
            homesupport::pushBlankDesign(*home, kBlankDesignSide);
        break;
    case LM_Home_TOOL_TYPE::_COLLAGE:
        // The collage navigation comes before its category list; without that root it shows nothing.
        if (auto screen = homesupport::initialScene("Collage"); screen && !isEmptyNavigation(*screen))
            home->present(screen, true);
        else
            base::log("LMHome: the Collage chooser is not available; nothing was opened");
        break;
    // This and the four cases below open a source screen under the tool's edition, not the running
    // one: the emoji tool in _Decalio opens it for _Facette.
    case LM_Home_TOOL_TYPE::_MEME:
        pushSource(shell::LM_APP_TARGET::_Jestora);
        break;
    case LM_Home_TOOL_TYPE::_EMOJI:
        pushSource(shell::LM_APP_TARGET::_Facette);
        break;
    case LM_Home_TOOL_TYPE::_APP_ICON:
        pushSource(shell::LM_APP_TARGET::_Glyphor);
        break;
    case LM_Home_TOOL_TYPE::_COVER:
        pushSource(shell::LM_APP_TARGET::_Foliant);
        break;
    case LM_Home_TOOL_TYPE::_STICKER:
        pushSource(shell::LM_APP_TARGET::_Decalio);
        break;
    }
}

// Image and sticker tools share one type, so the running edition picks the screen: _Decalio gets
// the sticker maker, the others the image maker.
void LMHomeToolListView::openMagicAI()
{
    auto home = homeBaseVC.lock();
    if (!home)
        return;
    bool sticker = AppData::shared().appTarget == shell::LM_APP_TARGET::_Decalio;
    homesupport::push(*home, homesupport::aiCreationScene(sticker ? "LMAICreateStickerVC" : "LMAICreateVC"));
}

// The flow is presented over the home rather than pushed; if none can be made, the tap has no
// effect.
void LMHomeToolListView::openBackgroundEraser()
{
    auto home = homeBaseVC.lock();
    if (!home)
        return;
    LMCutoutFlowInputs inputs;
    inputs.isFromStartPage = true;
    if (auto flow = makeCutoutFlow("LMHome", inputs))
        home->present(flow, true);
}

} // namespace shell::screens

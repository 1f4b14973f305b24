/*
 * Runs the choice step for one still picture: a tap on a tile only records the choice in
 * mSelectMode, and Next acts on it. Keeping the original finishes at once, while crop and the two
 * cut-out choices open another screen that calls back with its result. Those paths meet in
 * finish(), which drops a null picture and otherwise opens an editor (start page) or tells one
 * receiver and leaves through goBack(). The picture must be set before the view loads, as
 * viewDidLoad puts it on screen. presentImageWizardForPick does that wiring for callers that want
 * the result in a callback.
 */
#include "editor/screens/LMImageWizardVC.h"

#include "editor/StoryboardScenes.h"
#include "editor/screens/LMEditMainVC.h"
#include "photoedit/BundleImages.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/CutoutInputs.h"

namespace {

// The buttons start at y 6 and are 44 high, so they end at 50, above the picture that starts here.
constexpr double kHeaderHeight = 56;
// Holds the 64-point picture, a gap of 8 and the 24-point title, 96 in all, with 8 to spare.
constexpr double kTileHeight = 104;
constexpr double kTileSide = 64;

const gfx::Color kBackground = gfx::Color::fromWhite(0.1);
const gfx::Color kSelectedBorder { 0, 127 / 255.0, 1, 1 };

} // namespace

// The range is tested before the cast, so no value without an enumerator gets out: 3 gives shape,
// while 4 and -1 give nullopt. The upper bound has to follow the enum when a choice is added.
std::optional<LM_Wizard_Item_Type> wizardItemTypeFromRawValue(int value)
{
    if (value < 0 || value > 3)
        return std::nullopt;
    return LM_Wizard_Item_Type(value);
}

// The frames given here are provisional; layoutSubviews places everything once the tile has a
// width. The tap button is not part of the tile: viewDidLoad adds it on top.
Ref<LMImageWizardItemView> LMImageWizardItemView::create(const std::string& imageName, const std::string& title)
{
    auto tile = base::makeRef<LMImageWizardItemView>();
    tile->igvType = ui::ImageView::create(photoedit::bundleImageNamed(imageName));
    tile->igvType->setContentMode(ui::ContentMode::ScaleAspectFit);
    tile->igvType->setFrame({ 0, 0, kTileSide, kTileSide });
    // Seen only while selected, when the border is 2 points wide.
    tile->igvType->layer().setBorderColor(kSelectedBorder);
    tile->addSubview(tile->igvType);
    tile->igvRadio = ui::ImageView::create(photoedit::bundleImageNamed("radiobox"));
    tile->igvRadio->setFrame({ 0, 0, 16, 16 });
    tile->addSubview(tile->igvRadio);
    tile->lblTitle = ui::Label::create();
    tile->lblTitle->setText(title);
    tile->lblTitle->setFont(text::Font::systemFont(13));
    tile->lblTitle->setTextColor(gfx::Color::white());
    tile->lblTitle->setTextAlignment(text::TextAlignment::Center);
    tile->addSubview(tile->lblTitle);
    tile->setAccessibilityLabel(title);
    return tile;
}

LMImageWizardItemView::LMImageWizardItemView()
    : View(gfx::Rect {})
{
}

// Centres the picture in the tile and sets the rest relative to it. In a tile 97.5 wide the
// picture starts at (97.5 - 64) / 2 = 16.75 and the radio mark at 12.75, so the mark overhangs the
// picture's corner by 4 points.
void LMImageWizardItemView::layoutSubviews()
{
    double width = bounds().width();
    igvType->setFrame({ (width - kTileSide) / 2, 0, kTileSide, kTileSide });
    igvRadio->setFrame({ (width - kTileSide) / 2 - 4, -4, 16, 16 });
    lblTitle->setFrame({ 0, kTileSide + 8, width, 24 });
    // The button over the whole tile.
    for (auto& subview : subviews()) {
        // The tile keeps no field for its button, so it is found by type among the subviews.
        if (dynamic_cast<ui::Button*>(subview.get()))
            subview->setFrame(bounds());
    }
}

// The null tests cover a tile made by the constructor alone, without create(): it still keeps the
// state but has nothing to draw it on.
void LMImageWizardItemView::setIsSelected(bool selected)
{
    _isSelected = selected;
    if (igvType) {
        igvType->layer().setBorderWidth(selected ? 2 : 0);
        igvType->layer().setCornerRadius(selected ? 4 : 0);
    }
    if (igvRadio)
        igvRadio->setImage(photoedit::bundleImageNamed(selected ? "radiobox_selected" : "radiobox"));
}

void LMImageWizardVC::registerScene()
{
    scenes::registerScene<LMImageWizardVC>(kStoryboardName);
}

// Leaves `delegate` alone: finish() asks that one first and turns to chooserDelegate only when it
// is gone.
void LMImageWizardVC::applyImageWizardInputs(const shell::LMImageWizardInputs& inputs)
{
    editMode = inputs.editMode;
    isFromStartPage = inputs.isFromStartPage;
    image = inputs.image;
    imageUrl = inputs.imageUrl;
    chooserDelegate = inputs.delegate;
}

void LMImageWizardVC::viewDidLoad()
{
    view().setBackgroundColor(kBackground);
    m_backButton = ui::Button::create(ui::ButtonType::System);
    m_backButton->setTitle("Back");
    m_backButton->setTitleColor(gfx::Color::white());
    m_backButton->setAccessibilityIdentifier("wizardBack");
    m_backButton->addAction([this](ui::Control&) { onBackAction(); }, ui::ControlEvent::TouchUpInside);
    // Escape leaves the wizard as Back does, as it leaves the chooser under it.
    setEscapeButton(m_backButton);
    view().addSubview(m_backButton);
    m_nextButton = ui::Button::create(ui::ButtonType::System);
    m_nextButton->setTitle("Next");
    m_nextButton->setTitleColor(gfx::Color { 1, 0.8, 0, 1 });
    m_nextButton->setTitleLabelFont(text::Font::boldSystemFont(17));
    m_nextButton->setAccessibilityIdentifier("wizardNext");
    m_nextButton->addAction([this](ui::Control&) { onNext(); }, ui::ControlEvent::TouchUpInside);
    view().addSubview(m_nextButton);

    m_mainImageView = ui::ImageView::create(image);
    m_mainImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_mainImageView->setAccessibilityIdentifier("wizardImage");
    view().addSubview(m_mainImageView);

    m_tiles = ui::View::create({});
    view().addSubview(m_tiles);
    // One row for each choice: the field to fill, the picture, the texts and the handler. Going
    // through a pointer to the field lets a single loop build the tiles and still leave them in
    // named members.
    struct Tile {
        Ref<LMImageWizardItemView>* view;
        const char* image;
        const char* title;
        const char* identifier;
        void (LMImageWizardVC::*action)();
    } tiles[] = {
        { &m_originalItemView, "wizard_original", "Original", "wizardOriginal", &LMImageWizardVC::onOriginal },
        { &m_cropItemView, "wizard_crop", "Crop", "wizardCrop", &LMImageWizardVC::onCrop },
        { &m_cutoutItemView, "wizard_cutout", "Cut Out", "wizardCutout", &LMImageWizardVC::onCutout },
        { &m_shapeItemView, "wizard_shape", "Shape", "wizardShape", &LMImageWizardVC::onShape },
    };
    for (const auto& tile : tiles) {
        *tile.view = LMImageWizardItemView::create(tile.image, tile.title);
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setAccessibilityIdentifier(tile.identifier);
        // The handler is copied into the closure, as the `tiles` array it comes from ends with
        // this method.
        button->addAction(
            [this, action = tile.action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
        button->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        (*tile.view)->addSubview(button);
        m_tiles->addSubview(*tile.view);
    }
    // The first choice is set here directly, so a mode put in mSelectMode before the view loaded
    // is replaced by original.
    clearSelection();
    mSelectMode = LM_Wizard_Item_Type::original;
    m_originalItemView->setIsSelected(true);
}

void LMImageWizardVC::viewWillAppear(bool)
{
    shell::logScreenView("LMImageWizardVC");
}

// Works from the bottom up. In a view of 390 by 800 the tile strip starts at 800 - 104 - 16 = 680,
// and the picture gets the 680 - 56 - 16 = 608 points between header and strip.
void LMImageWizardVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    m_backButton->setFrame({ 8, 6, 72, 44 });
    m_nextButton->setFrame({ b.width() - 80, 6, 72, 44 });
    // Set before the picture's frame, whose height is read from the strip's top edge.
    m_tiles->setFrame({ 0, b.height() - kTileHeight - 16, b.width(), kTileHeight });
    m_mainImageView->setFrame({ 16, kHeaderHeight, b.width() - 32, m_tiles->frame().minY() - kHeaderHeight - 16 });
    double width = b.width() / 4;
    int index = 0;
    // The order of this list is the order on screen: at a width of 390 the tiles start at 0, 97.5,
    // 195 and 292.5.
    for (auto* tile : { &m_originalItemView, &m_cropItemView, &m_cutoutItemView, &m_shapeItemView }) {
        (*tile)->setFrame({ width * index++, 0, width, kTileHeight });
    }
}

// The pointer is borrowed from the member that owns the tile, and is null until viewDidLoad has
// built it.
LMImageWizardItemView* LMImageWizardVC::itemView(LM_Wizard_Item_Type type) const
{
    switch (type) {
    case LM_Wizard_Item_Type::original:
        return m_originalItemView.get();
    case LM_Wizard_Item_Type::crop:
        return m_cropItemView.get();
    case LM_Wizard_Item_Type::cutout:
        return m_cutoutItemView.get();
    case LM_Wizard_Item_Type::shape:
        return m_shapeItemView.get();
    }
    return nullptr;
}

// Skips tiles not yet built, so a choice can be made before the view loads.
void LMImageWizardVC::clearSelection()
{
    for (auto* tile :
        { m_originalItemView.get(), m_cropItemView.get(), m_cutoutItemView.get(), m_shapeItemView.get() }) {
        if (tile)
            tile->setIsSelected(false);
    }
}

// Clearing first keeps at most one tile marked. Nothing opens here; the choice waits for Next.
void LMImageWizardVC::selectItem(LM_Wizard_Item_Type type)
{
    clearSelection();
    mSelectMode = type;
    if (auto* tile = itemView(type))
        tile->setIsSelected(true);
    // Next leads to the method chooser, whose Auto waits for the subject model: its load starts a tap sooner, and
    // only for a person who chose to cut out (it holds hundreds of MB).
    if (type == LM_Wizard_Item_Type::cutout)
        shell::prepareCutoutLifting();
}

// Only the original is finished from here. The other choices come back later, a crop through
// cropViewControllerDidCropToImage and a cut-out through didFinishCutout.
void LMImageWizardVC::goNext()
{
    switch (mSelectMode) {
    case LM_Wizard_Item_Type::original:
        finish(image, imageUrl);
        return;
    case LM_Wizard_Item_Type::crop: {
        if (!image)
            return;
        // shared_from_this gives a base type, so the cast gets back the class that implements the
        // crop delegate. The crop screen receives it as a weak reference and does not keep the
        // wizard alive.
        auto self = std::dynamic_pointer_cast<LMImageWizardVC>(shared_from_this());
        presentCropViewController(*this, image, WeakRef<LMCropViewControllerDelegate>(self));
        return;
    }
    case LM_Wizard_Item_Type::cutout:
        openCutoutTool();
        return;
    case LM_Wizard_Item_Type::shape:
        openShapeCutout();
        return;
    }
}

void LMImageWizardVC::openCutoutTool()
{
    openCutoutScreen("LMNewCutoutToolVC");
}

void LMImageWizardVC::openShapeCutout()
{
    openCutoutScreen("LMCutoutShapVC");
}

// Passes the wizard as a weak delegate, through which the result returns to didFinishCutout. When
// no screen can be made, or the wizard is in no navigation, nothing is pushed and the wizard stays
// as it is.
void LMImageWizardVC::openCutoutScreen(std::string_view identifier)
{
    auto* navigation = navigationController();
    auto self = std::dynamic_pointer_cast<LMImageWizardVC>(shared_from_this());
    auto screen = shell::makeCutoutToolScreen(
        "LMImageWizardVC", identifier, { image, isFromStartPage, WeakRef<shell::LMCutoutToolDelegate>(self) });
    if (screen && navigation)
        navigation->pushViewController(screen, true);
}

// A null cut-out changes nothing, and the screen above stays. Otherwise the stack is cut back to
// the wizard before finish(), because goBack() pops whatever is on top: without this step it would
// remove the cut-out screen and leave the wizard showing.
void LMImageWizardVC::didFinishCutout(const Ref<gfx::Image>& cutout)
{
    if (!cutout)
        return;
    // The cut-out screen above is done: the wizard leaves as if it were on top.
    if (auto* navigation = navigationController())
        navigation->popToViewController(*this, false);
    // No URL goes along, since imageUrl belongs to the picture as it was picked.
    finish(cutout, std::nullopt);
}

void LMImageWizardVC::cropViewControllerDidCropToImage(
    LMCropViewController& crop, Ref<gfx::Image> cropped, gfx::Rect, int)
{
    // The crop screen fades out over the cropped picture; what comes next (the editor pushed, the chooser closed)
    // waits for the fade, since moving the stack under the crop screen would end its fade at once.
    if (cropped && m_mainImageView)
        m_mainImageView->setImage(cropped);
    // The fade may outlast the wizard, so the closure holds it weakly and drops the result if it
    // has gone.
    auto weakSelf = base::weakSelf(this);
    crop.dismissAnimated([weakSelf, cropped] {
        if (auto self = weakSelf.lock())
            self->finish(cropped, std::nullopt);
    });
}

// The common end of the choices. A null result is ignored and leaves the wizard open. From the
// start page an editor is opened and the wizard does not remove itself; otherwise the result is
// delivered and the wizard leaves, even if no receiver is left.
void LMImageWizardVC::finish(const Ref<gfx::Image>& result, const std::optional<std::string>& url)
{
    if (!result)
        return;
    if (isFromStartPage) {
        auto* navigation = navigationController();
        if (editMode == shell::LM_MODE::_MEME)
            shell::AppData::shared().openMemeStyleList(result, url, navigation);
        else
            shell::AppData::shared().openEditorWithImage(result, url, editMode, navigation);
        return;
    }
    // One receiver at most is told: chooserDelegate is asked only when `delegate` is empty or has
    // expired.
    if (auto receiver = delegate.lock())
        receiver->imageWizardVCDidFinish(*this, result, url);
    else if (auto chooser = chooserDelegate.lock())
        chooser->imageWizardDidFinish(*this, result, url);
    goBack();
}

// Leaves in one of three ways: wait for a presented screen, dismiss the whole navigation, or pop.
void LMImageWizardVC::goBack()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // A crop screen still fading out leaves first; the wizard follows.
    if (auto* leaving = navigation->presentedViewController()) {
        // Runs goBack() again once that screen has gone, and by then the stack can be moved. The
        // weak reference lets the wizard go in the meantime.
        auto weakSelf = base::weakSelf(this);
        leaving->setDismissalHandler([weakSelf] {
            if (auto self = weakSelf.lock())
                self->goBack();
        });
        return;
    }
    // As the only screen in its navigation, which is how presentImageWizardForPick shows it, the
    // wizard has nothing below to pop to, so the navigation itself is dismissed.
    if (navigation->viewControllers().size() == 1) {
        navigation->dismiss(true);
        return;
    }
    navigation->popViewController(true);
}

namespace {

// Hands the wizard's picture to the pick's receiver.
class PickedPhotoReceiver final : public LMImageWizardVCDelegate {
public:
    explicit PickedPhotoReceiver(std::function<void(const Ref<gfx::Image>&, const std::optional<std::string>&)> done)
        : m_done(std::move(done))
    {
    }
    void imageWizardVCDidFinish(
        LMImageWizardVC&, const Ref<gfx::Image>& image, const std::optional<std::string>& url) override
    {
        if (m_done)
            m_done(image, url);
    }

private:
    std::function<void(const Ref<gfx::Image>&, const std::optional<std::string>&)> m_done;
};

} // namespace

// Does nothing when the wizard cannot be instantiated or there is no picture. `didFinish` is not
// called then, nor when the person goes back without a result, so callers must not wait for it.
void presentImageWizardForPick(ui::ViewController& presenter, const Ref<gfx::Image>& image,
    const std::optional<std::string>& url,
    std::function<void(const Ref<gfx::Image>&, const std::optional<std::string>&)> didFinish)
{
    auto wizard = controls::LMSelectPhotoBaseVC::instantiate<LMImageWizardVC>(LMImageWizardVC::kClassName);
    if (!wizard || !image)
        return;
    wizard->image = image->redrawnUpright();
    wizard->imageUrl = url;
    // Makes finish() report to the delegate instead of opening an editor.
    wizard->isFromStartPage = false;
    auto receiver = std::make_shared<PickedPhotoReceiver>(std::move(didFinish));
    // This reference is weak, so the receiver needs another owner once this function returns.
    wizard->delegate = receiver;
    auto navigation = base::makeRef<ui::NavigationController>(wizard);
    // The wizard draws its own Back and Next in its header.
    navigation->setNavigationBarHidden(true);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    // The presented navigation keeps the receiver until it is dismissed.
    navigation->setDismissalHandler([receiver] {});
    presenter.present(navigation, true);
}

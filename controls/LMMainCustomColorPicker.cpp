/*
 * Runs a tabbed panel that fills something with a colour, an image found by a search or a chosen
 * photo. Choosing a tab leads to showTab, which reveals that tab's views and, for an image tab,
 * fills its list from a process-wide cache or a search. Picks end in applyColor or applyImage,
 * which keep the current colour, image and address consistent and tell the delegate; angle and
 * scale go to the delegate directly. finish sends either the current fill as final or the opening
 * one, then closes. setInputs belongs before the view loads, because setupPicker copies its values
 * into the sliders.
 */
#include "controls/LMMainCustomColorPicker.h"

#include <cmath>
#include <numbers>

#include "controls/ColorPickerSupport.h"
#include "controls/ColorPresets.h"
#include "controls/LMAssetSearch.h"
#include "controls/LMImageItemCell.h"
#include "controls/LMToolBaseVC.h"
#include "controls/PanelChrome.h"
#include "platform/base/Strings.h"
#include "platform/kit/ColorDialog.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AlertRequest.h"
#include "shell/AppUtils.h"
#include "shell/NamedColors.h"
#include "shell/RawValues.h"

namespace controls {

namespace {

    // A full turn in radians, about 6.283: the upper end of the angle slider and of the range
    // normalizedAngle accepts.
    constexpr double kTwoPi = 2 * std::numbers::pi;
    constexpr const char* kImageCellIdentifier = "imageItem";

    // These names also serve as tab titles and as search keywords, so renaming one changes both
    // what the tab shows and what it searches for. The 7 is the number of entries and changes with
    // them.
    constexpr shell::RawValueTable<LM_CustomColor_Type, 7> kCustomColorTypes { {
        { LM_CustomColor_Type::_none, "none" },
        { LM_CustomColor_Type::_color, "color" },
        { LM_CustomColor_Type::_gradient, "gradient" },
        { LM_CustomColor_Type::_pattern, "pattern" },
        { LM_CustomColor_Type::_texture, "texture" },
        { LM_CustomColor_Type::_background, "background" },
        { LM_CustomColor_Type::_image, "image" },
    } };

    // The image tabs, each with its searched list.
    constexpr std::pair<LM_CustomColor_Type, const char*> kImageTabs[] {
        { LM_CustomColor_Type::_gradient, "graidentsCollectionView" },
        { LM_CustomColor_Type::_pattern, "patternsCollectionView" },
        { LM_CustomColor_Type::_texture, "texturesCollectionView" },
        { LM_CustomColor_Type::_background, "backgroundsCollectionView" },
    };

    // Turns an empty address into no value, so callers have a single case to test for an asset
    // without one.
    std::optional<std::string> assetAddress(const base::Url& address)
    {
        if (address.absoluteString().empty())
            return std::nullopt;
        return address.absoluteString();
    }

    // A thumbnail cell that holds the token of its running load, so that a new load or a reuse can
    // cancel it.
    class ImageItemCell : public ui::CollectionViewCell {
    public:
        ImageItemCell()
            : ui::CollectionViewCell(gfx::Rect { 0, 0, 80, 80 })
            , imageView(ui::ImageView::create(contentView().bounds()))
        {
            imageView->setTag(100);
            imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
            // Aspect fill draws past the view's edges unless the image has the view's proportions,
            // so the overflow has to be clipped.
            imageView->setClipsToBounds(true);
            imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
            contentView().addSubview(imageView);
        }

        void load(const std::optional<std::string>& url)
        {
            // The cell may have been showing another asset; its load is cancelled so that a late
            // image does not replace the new one.
            if (m_load)
                m_load->cancel();
            // Without this the previous asset's picture would stay visible during the load, and
            // for good if the load brings no image.
            imageView->setImage(nullptr);
            auto indicator = ui::ActivityIndicator::create();
            indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
            indicator->setCenter({ imageView->bounds().midX(), imageView->bounds().midY() });
            imageView->addSubview(indicator);
            indicator->startAnimating();
            // The callback holds the image view weakly, so a running load does not keep the view
            // of a discarded cell alive.
            std::weak_ptr<ui::ImageView> weakView = imageView;
            m_load = kit::ImageDownloader::shared().loadImage(
                url, [weakView, indicator](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
                    // Removed before the image is looked at, so the indicator also goes when the
                    // load fails.
                    indicator->removeFromSuperview();
                    if (auto view = weakView.lock(); view && image)
                        view->setImage(image);
                });
        }

        // Stops the load as soon as the cell is recycled; the old picture stays until load clears
        // it.
        void prepareForReuse() override
        {
            if (m_load)
                m_load->cancel();
        }

        Ref<ui::ImageView> imageView;

    private:
        Ref<kit::ImageLoadToken> m_load;
    };

} // namespace

std::string rawValue(LM_CustomColor_Type type)
{
    return std::string(shell::rawValueIn(kCustomColorTypes, type));
}

std::optional<LM_CustomColor_Type> customColorTypeFromRawValueForTesting(std::string_view raw)
{
    return shell::valueForRawIn(kCustomColorTypes, raw);
}

// Returns the static by reference so that another module can assign the function that makes the
// photo chooser. Until then it is empty, which onSelectImage checks.
LMPhotoPickerSeam::Factory& LMPhotoPickerSeam::factory()
{
    static Factory factory;
    return factory;
}

// Shared by all panels for the life of the program, so a tab is not searched again once its result
// is stored. An empty result counts as stored too, and no code here removes an entry.
std::map<LM_CustomColor_Type, shell::LMAssetList>& LMMainCustomColorPicker::customColorSearchCache()
{
    static std::map<LM_CustomColor_Type, shell::LMAssetList> cache;
    return cache;
}

// Out-of-range angles are not wrapped but become a full turn: 1.5 stays 1.5, while -0.5 and 7 both
// give about 6.283. NaN fails both comparisons and gives the same.
double LMMainCustomColorPicker::normalizedAngle(double angle)
{
    if (angle >= 0 && angle <= kTwoPi)
        return angle;
    return kTwoPi;
}

// Reads the width of viewImageList and adds the list to it, so that view must exist first. The
// lists share one frame, and showTab decides which is visible.
Ref<ui::CollectionView> LMMainCustomColorPicker::makeImageCollection(const std::string& identifier)
{
    auto layout = LMEditToolCollectionViewFlowLayout::create();
    auto width = viewImageList->bounds().size.width;
    auto collection
        = ui::CollectionView::create({ 0, 0, width, LMEditToolCollectionViewFlowLayout::barHeight(1) }, layout);
    collection->setAccessibilityIdentifier(identifier);
    collection->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    collection->setBackgroundColor(gfx::Color::clear());
    collection->setShowsHorizontalScrollIndicator(false);
    collection->registerCell(kImageCellIdentifier, [] { return base::makeRef<ImageItemCell>(); });
    viewImageList->addSubview(collection);
    return collection;
}

void LMMainCustomColorPicker::setInputs(Inputs inputs)
{
    // The current values start equal to the opening ones; later picks change only the current
    // ones, which leaves the opening fill intact for finish.
    orgColor = currentColor = inputs.orgColor;
    orgImage = currentImage = std::move(inputs.orgImage);
    orgImageUrl = currentImageUrl = std::move(inputs.orgImageUrl);
    orgImageAngle = inputs.orgImageAngle;
    orgImageScale = inputs.orgImageScale;
    mViewController = std::move(inputs.mViewController);
    delegate = std::move(inputs.delegate);
}

void LMMainCustomColorPicker::loadView()
{
    auto root = makeCancelApplyPanel(
        kPanelHeight, { 4, 2, 64, 34 }, [this] { onCancel(); }, [this] { onApply(); });
    double width = root->bounds().size.width;
    toolPickerView = WheelPickerView::create({ 70, 2, width - 140, 34 });
    toolPickerView->setAccessibilityIdentifier("toolPickerView");
    root->addSubview(toolPickerView);

    viewColorList = ui::View::create({ 0, 40, width, kPanelHeight - 40 });
    viewColorList->setAccessibilityIdentifier("viewColorList");
    viewColorList->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    viewColorList->addSubview(
        makePanelButton("Pick", "btnEyeDropper", { 4, 4, 44, 40 }, [this](ui::Button&) { onEyeDropper(); }));
    viewColorList->addSubview(makePanelButton(
        "More", "btnMoreColors", { 4, 48, 44, 40 }, [this](ui::Button& sender) { onMoreColors(sender); }));
    addColorGrid(*viewColorList, { 52, 0, width - 52, 92 }, 98);
    root->addSubview(viewColorList);

    // Covers the same area as viewColorList, so the two must not be visible together. Its sliders
    // stand below the lists and the photo button and serve every tab that shows this view.
    viewImageList = ui::View::create({ 0, 40, width, kPanelHeight - 40 });
    viewImageList->setAccessibilityIdentifier("viewImageList");
    // Creates one list for each entry of kImageTabs and keeps it under its type, which is how
    // collectionFor and cachedAssetList link a list to its tab.
    for (auto [type, identifier] : kImageTabs)
        m_imageCollections[type] = makeImageCollection(identifier);
    btnSelectImage = makePanelButton(
        "Choose a photo", "btnSelectImage", { width / 2 - 80, 16, 160, 40 }, [this](ui::Button&) { onSelectImage(); });
    btnSelectImage->setBackgroundColor(gfx::Color::fromWhite(1, 0.12));
    btnSelectImage->layer().setCornerRadius(8);
    viewImageList->addSubview(btnSelectImage);
    auto sliderLabel = [&](const char* text, double y) {
        auto label = ui::Label::create({ 12, y, 50, 30 });
        label->setText(text);
        label->setFont(text::Font::systemFont(12));
        label->setTextColor(shell::NamedColors::text_subtool_default().value_or(ui::DynamicColor(gfx::Color::gray())));
        viewImageList->addSubview(label);
    };
    sliderLabel("Angle", 74);
    angleSlider = kit::RangeSlider::create({ 60, 74, width - 76, 34 });
    angleSlider->setAccessibilityIdentifier("angleSlider");
    // With the left handle hidden, the range slider works as a slider of one value, its selected
    // maximum.
    angleSlider->setLeftHandleHidden(true);
    viewImageList->addSubview(angleSlider);
    sliderLabel("Scale", 110);
    scaleSlider = kit::RangeSlider::create({ 60, 110, width - 76, 34 });
    scaleSlider->setAccessibilityIdentifier("scaleSlider");
    scaleSlider->setLeftHandleHidden(true);
    viewImageList->addSubview(scaleSlider);
    root->addSubview(viewImageList);
    setView(root);
}

void LMMainCustomColorPicker::viewDidLoad()
{
    LMToolBaseVC::viewDidLoad();
    setupPicker();
}

// Needs the views that loadView creates, hence the call from viewDidLoad.
void LMMainCustomColorPicker::setupPicker()
{
    toolPickerView->setDataSource(this);
    toolPickerView->setDelegate(this);
    toolPickerView->setFont(text::Font::boldSystemFont(13));
    toolPickerView->setHighlightedFont(text::Font::boldSystemFont(13));
    toolPickerView->setTextColor(
        shell::NamedColors::text_subtool_default().value_or(ui::DynamicColor(gfx::Color::white())));
    toolPickerView->setHighlightedTextColor(
        shell::NamedColors::text_subtool_highlight().value_or(ui::DynamicColor(gfx::Color::white())));
    toolPickerView->setInteritemSpacing(25);
    toolPickerView->setPickerViewStyle(WheelPickerViewStyle::flat);
    toolPickerView->setMaskDisabled(false);

    setUpColorGrid(this);
    updateOpacitySlider();
    colorsCollectionView->setDataSource(this);
    colorsCollectionView->setDelegate(this);
    for (auto& [type, collection] : m_imageCollections) {
        collection->setDataSource(this);
        collection->setDelegate(this);
    }

    // The corrected angle is written back, so the field and the slider agree.
    orgImageAngle = normalizedAngle(orgImageAngle);
    angleSlider->setMinValue(0);
    angleSlider->setMaxValue(kTwoPi);
    angleSlider->setSelectedMinimum(0);
    angleSlider->setSelectedMaximum(orgImageAngle);
    angleSlider->setEnableStep(false);
    angleSlider->setDelegate(this);

    // clamp alone would pass NaN through, so non-finite scales are replaced first. A scale of 7
    // becomes 5, 0.5 becomes 1, and NaN or infinity becomes 1.
    orgImageScale = std::isfinite(orgImageScale) ? std::clamp(orgImageScale, 1.0, 5.0) : 1.0;
    scaleSlider->setMinValue(1);
    scaleSlider->setMaxValue(5);
    scaleSlider->setSelectedMinimum(1);
    scaleSlider->setSelectedMaximum(orgImageScale);
    scaleSlider->setEnableStep(false);
    scaleSlider->setDelegate(this);

    toolPickerView->selectItem(0, false, true, false);
    toolPickerView->reloadData();
}

size_t LMMainCustomColorPicker::numberOfItemsInPickerView(WheelPickerView&)
{
    return mTools.size();
}

std::string LMMainCustomColorPicker::tabTitle(LM_CustomColor_Type type)
{
    auto title = rawValue(type);
    // "gradient" becomes "GRADIENT". The cast is needed because toupper is undefined for negative
    // values, which a plain char can hold.
    for (auto& c : title)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return title;
}

std::optional<std::string> LMMainCustomColorPicker::titleForItem(WheelPickerView&, size_t item)
{
    if (item >= mTools.size())
        return std::nullopt;
    return tabTitle(mTools[item]);
}

void LMMainCustomColorPicker::pickerViewDidSelectItem(WheelPickerView&, size_t item)
{
    // An index past the last tab is ignored and the shown tab stays.
    if (item < mTools.size())
        showTab(mTools[item]);
}

// Returns a pointer the panel still owns, or null for types without a list, such as _color and
// _image.
ui::CollectionView* LMMainCustomColorPicker::collectionFor(LM_CustomColor_Type type) const
{
    auto found = m_imageCollections.find(type);
    return found == m_imageCollections.end() ? nullptr : found->second.get();
}

void LMMainCustomColorPicker::hideAllTabViews()
{
    viewColorList->setHidden(true);
    viewImageList->setHidden(true);
    // Hiding the parent is not enough: when it is revealed for another tab, the list of the
    // earlier tab would appear with it.
    for (auto& [type, collection] : m_imageCollections)
        collection->setHidden(true);
    btnSelectImage->setHidden(true);
}

// Hides everything first and then reveals what the type needs, so the result does not depend on
// the tab shown before.
void LMMainCustomColorPicker::showTab(LM_CustomColor_Type type)
{
    m_shownTab = type;
    hideAllTabViews();
    switch (type) {
    case LM_CustomColor_Type::_color:
        viewColorList->setHidden(false);
        break;
    case LM_CustomColor_Type::_gradient:
    case LM_CustomColor_Type::_pattern:
    case LM_CustomColor_Type::_texture:
    case LM_CustomColor_Type::_background:
        viewImageList->setHidden(false);
        loadImageTab(type);
        // Used without a null test because the four types above all have an entry in kImageTabs. A
        // new image type needs an entry there as well as a case here.
        collectionFor(type)->setHidden(false);
        break;
    case LM_CustomColor_Type::_image:
        viewImageList->setHidden(false);
        btnSelectImage->setHidden(false);
        break;
    case LM_CustomColor_Type::_none:
        break;
    }
}

void LMMainCustomColorPicker::loadImageTab(LM_CustomColor_Type type)
{
    // Tested before the network, so a tab that was loaded once also opens offline.
    if (customColorSearchCache().contains(type)) {
        reloadImageTab(type);
        return;
    }
    auto keyword = base::trimmingWhitespaceAndNewlines(rawValue(type));
    if (keyword.empty())
        return;
    // Nothing is cached on this path, so showing the tab again makes another attempt.
    if (!shell::AppUtils::isConnectedToNetwork()) {
        shell::AlertRequest alert;
        alert.title = "Error";
        alert.message = "Oops you appear to be offline, this feature requires an internet connection";
        alert.actions.push_back({ "OK", shell::AlertRequest::Action::Style::Default, {} });
        shell::presentAlertController(this, std::move(alert));
        return;
    }
    // The image tabs ask for the same asset type and differ only in the keyword, for example
    // "gradient" or "pattern".
    auto url
        = LMAPIHelperSeam::webServiceBaseUrl().value() + "/apiv2/lumettoAsset/search/" + keyword + "?type=Background";
    // The callback holds the panel strongly, so it lives until the search answers and the result
    // reaches the cache even if the panel was closed. The captured type sends the answer to its
    // own tab when the user has moved to another.
    auto self = std::static_pointer_cast<LMMainCustomColorPicker>(shared_from_this());
    LMAPIHelperSeam::search(url, "GET", true, [self, type](bool success, LMAPIHelperSeam::Value value) {
        // Null when the answer holds something other than an asset list. The pointer refers into
        // `value`, so it is valid only during this callback.
        auto* list = std::get_if<shell::LMAssetList>(&value);
        self->storeSearchResult(type, success, list);
    });
}

// A failure changes nothing, and a success without a list reloads the tab but stores nothing. In
// both cases the next showing of the tab searches again.
void LMMainCustomColorPicker::storeSearchResult(LM_CustomColor_Type type, bool success, const shell::LMAssetList* list)
{
    if (!success)
        return;
    if (list)
        customColorSearchCache()[type] = *list;
    reloadImageTab(type);
}

void LMMainCustomColorPicker::reloadImageTab(LM_CustomColor_Type type)
{
    if (auto* collection = collectionFor(type))
        collection->reloadData();
}

// Finds the type by comparing list addresses, then looks in the cache. Null means that the list
// belongs to no image tab or has no stored result yet. The pointer refers into the shared cache,
// whose entry a later search may overwrite, so callers use it at once.
const shell::LMAssetList* LMMainCustomColorPicker::cachedAssetList(ui::CollectionView& collection) const
{
    for (auto type : { LM_CustomColor_Type::_gradient, LM_CustomColor_Type::_pattern, LM_CustomColor_Type::_texture,
             LM_CustomColor_Type::_background }) {
        if (collectionFor(type) != &collection)
            continue;
        auto& cache = customColorSearchCache();
        auto found = cache.find(type);
        return found == cache.end() ? nullptr : &found->second;
    }
    return nullptr;
}

size_t LMMainCustomColorPicker::numberOfItems(ui::CollectionView& collection, size_t)
{
    return itemCount(collection);
}

// An image list has no items until its search result is stored; the reload that follows makes it
// ask again.
size_t LMMainCustomColorPicker::itemCount(ui::CollectionView& collection) const
{
    if (&collection == colorsCollectionView.get())
        return colorItemList().size();
    auto* list = cachedAssetList(collection);
    return list ? list->assets.size() : 0;
}

Ref<ui::CollectionViewCell> LMMainCustomColorPicker::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    return configureCell(collection, path);
}

Ref<ui::CollectionViewCell> LMMainCustomColorPicker::configureCell(ui::CollectionView& collection, ui::IndexPath path)
{
    if (&collection == colorsCollectionView.get()) {
        auto color = presetColor(path.item);
        return ColorGrid::cell(collection, path, color, color == currentColor);
    }
    auto cell = std::static_pointer_cast<ImageItemCell>(collection.dequeueReusableCell(kImageCellIdentifier, path));
    auto* list = cachedAssetList(collection);
    // A cell has to be returned even when the cache has no asset at this position, so a hidden one
    // stands in.
    if (!list || path.item >= list->assets.size()) {
        cell->setHidden(true);
        return cell;
    }
    // A recycled cell may have been hidden by the branch above.
    cell->setHidden(false);
    auto& asset = list->assets[path.item];
    cell->load(asset ? assetAddress(asset->thumbnail) : std::nullopt);
    // The test of currentImageUrl matters: without it, an asset that has no address would equal
    // "no image chosen" and get a border. The full image's address is compared, not the
    // thumbnail's, because selectItem stores that one.
    bool selected = currentImageUrl && asset && currentImageUrl == assetAddress(asset->url);
    // The zero is written as well, since a recycled cell may still have the border of a selected
    // asset.
    cell->layer().setBorderWidth(selected ? 1.5 : 0);
    cell->layer().setBorderColor(ColorGrid::selectionColor());
    return cell;
}

void LMMainCustomColorPicker::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    selectItem(collection, path);
}

void LMMainCustomColorPicker::selectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    if (&collection == colorsCollectionView.get()) {
        // The preset takes its opacity from the slider: with the slider at 0.5, the colour is
        // applied at alpha 0.5.
        applyColor(presetColor(path.item).withAlpha(opacitySlider->selectedMaximum()));
        return;
    }
    auto* list = cachedAssetList(collection);
    if (!list || path.item >= list->assets.size())
        return;
    auto& asset = list->assets[path.item];
    if (!asset)
        return;
    auto url = assetAddress(asset->url);
    kit::ProgressHud::show();
    // The panel may be closed before the image arrives, so the callback holds it weakly. The
    // address is copied because the cache entry may change in the meantime.
    auto weakSelf = base::weakSelf(this);
    kit::ImageDownloader::shared().loadImage(
        url, [weakSelf, url](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            // Comes before both tests, so the progress display also goes when the load fails or
            // the panel no longer exists.
            kit::ProgressHud::dismiss();
            auto self = weakSelf.lock();
            if (self && image)
                self->applyImage(image, url);
        });
}

void LMMainCustomColorPicker::applyColor(gfx::Color color)
{
    currentColor = color;
    // A fill is either a colour or an image, so choosing a colour drops the image and its address.
    currentImage = nullptr;
    currentImageUrl.reset();
    updateOpacitySlider();
    if (delegate)
        delegate->didChangeFill(*this, color, nullptr, std::nullopt, false);
    // Moves the selection mark, which configureCell works out from currentColor.
    colorsCollectionView->reloadData();
}

// The opacity slider is not moved to the clear colour's alpha of 0. selectItem reads it, so a
// preset picked after an image keeps the opacity set earlier.
void LMMainCustomColorPicker::applyImage(Ref<gfx::Image> image, std::optional<std::string> url)
{
    currentColor = gfx::Color::clear();
    currentImage = image;
    currentImageUrl = url;
    if (delegate)
        delegate->didChangeFill(*this, gfx::Color::clear(), image, url, false);
}

void LMMainCustomColorPicker::updateOpacitySlider()
{
    showOpacity(*opacitySlider, currentColor.alpha);
}

void LMMainCustomColorPicker::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    sliderDidChange(slider, value);
}

// Tells the sliders apart by address, as all three report to this one delegate method. Angle and
// scale are passed on without being stored, while opacity becomes a new colour and therefore drops
// a chosen image.
void LMMainCustomColorPicker::sliderDidChange(kit::RangeSlider& slider, double value)
{
    if (&slider == angleSlider.get()) {
        if (delegate)
            delegate->didChangeFillImageAngle(value);
    } else if (&slider == scaleSlider.get()) {
        if (delegate)
            delegate->didChangeFillImageScale(value);
    } else if (&slider == opacitySlider.get()) {
        applyColor(currentColor.withAlpha(value));
    }
}

void LMMainCustomColorPicker::onEyeDropper()
{
    startEyeDropper();
}

void LMMainCustomColorPicker::startEyeDropper()
{
    startCanvasEyeDropper(*this, currentColor);
}

void LMMainCustomColorPicker::eyeDropperDidPickColor(gfx::Color color)
{
    applyColor(color);
}

void LMMainCustomColorPicker::onMoreColors(ui::View& sender)
{
    presentSystemColorPicker(sender);
}

void LMMainCustomColorPicker::presentSystemColorPicker(ui::View& sender)
{
    presentSystemColorDialog(*this, sender, currentColor, [](ui::ViewController& self, gfx::Color color) {
        static_cast<LMMainCustomColorPicker&>(self).applyColor(color);
    });
}

void LMMainCustomColorPicker::onSelectImage()
{
    auto& factory = LMPhotoPickerSeam::factory();
    if (!factory)
        return;
    // The chooser may outlive the panel, so its callback holds the panel weakly.
    auto weakSelf = base::weakSelf(this);
    auto picker = factory([weakSelf](Ref<gfx::Image> image, std::optional<std::string> url) {
        if (auto self = weakSelf.lock())
            self->selectPhotoControllerDidChooseImage(std::move(image), std::move(url));
    });
    if (picker)
        present(picker, true);
}

void LMMainCustomColorPicker::selectPhotoControllerDidChooseImage(Ref<gfx::Image> image, std::optional<std::string>)
{
    // The chooser's address is dropped, so no item in the image lists is marked as selected for a
    // chosen photo.
    applyImage(std::move(image), std::nullopt);
}

// The last argument is true only for an applied fill, which lets the delegate tell the final
// choice from the running changes. Without a delegate the panel still closes.
void LMMainCustomColorPicker::finish(bool applied)
{
    if (delegate) {
        if (applied)
            delegate->didChangeFill(*this, currentColor, currentImage, currentImageUrl, true);
        else
            delegate->didChangeFill(*this, orgColor, orgImage, orgImageUrl, false);
    }
    closePanel(*this);
}

} // namespace controls

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LMColorPanelVC.h"
#include "controls/WheelPickerView.h"
#include "platform/base/Hook.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/LMAssetList.h"

namespace gfx {
class Image;
}
namespace ui {
class Button;
class CollectionView;
}

namespace controls {

class LMMainCustomColorPicker;

enum class LM_CustomColor_Type {
    _none,
    _color,
    _gradient,
    _pattern,
    _texture,
    _background,
    _image,
};

std::string rawValue(LM_CustomColor_Type);
// Exactly the raw values; any other text gives none.
std::optional<LM_CustomColor_Type> customColorTypeFromRawValueForTesting(std::string_view);

class LMMainCustomColorPickerDelegate {
public:
    virtual ~LMMainCustomColorPickerDelegate() = default;
    // Either a colour with no image, or the clear colour with an image.
    virtual void didChangeFill(
        LMMainCustomColorPicker&, gfx::Color, Ref<gfx::Image>, std::optional<std::string> imageUrl, bool isApplied)
        = 0;
    virtual void didChangeFillImageAngle(double radians) = 0;
    virtual void didChangeFillImageScale(double scale) = 0;
};

// Photo chooser as the fill picker opens it: a screen to present, which hands back the chosen image and
// its URL. The photo chooser installs itself at launch; while none is installed the own-photo button does
// nothing.
struct LMPhotoPickerSeam {
    using DidChoose = std::function<void(Ref<gfx::Image>, std::optional<std::string> url)>;
    using Factory = base::Hook<Ref<ui::ViewController>(DidChoose)>;
    static Factory& factory();
};

// The fill picker of text and image objects: a colour with opacity, or an image fill from four searched
// catalogues or the user's photos, with angle and scale. Reports every change at once to its delegate and
// the final fill (or the starting one, on Cancel) when it closes. Main thread only.
class LMMainCustomColorPicker : public LMColorGridPanelVC,
                                private WheelPickerViewDataSource,
                                private WheelPickerViewDelegate,
                                private kit::RangeSliderDelegate,
                                private ui::CollectionViewDataSource,
                                private ui::CollectionViewDelegate {
public:
    static constexpr const char* kIdentifier = "LMMainCustomColorPicker";

    LMMainCustomColorPicker()
        : LMColorGridPanelVC(kIdentifier)
    {
    }

    // What the opener hands over before the picker loads: the fill it starts from, which is also what Apply
    // gives back when nothing was chosen.
    struct Inputs {
        gfx::Color orgColor { gfx::Color::white() };
        Ref<gfx::Image> orgImage {};
        std::optional<std::string> orgImageUrl {};
        double orgImageAngle { 0 };
        double orgImageScale { 1 };
        Ref<ui::ViewController> mViewController {};
        Ref<LMMainCustomColorPickerDelegate> delegate {};
    };
    void setInputs(Inputs);

    // The search results of the whole run, shared by every picker.
    static std::map<LM_CustomColor_Type, shell::LMAssetList>& customColorSearchCache();
    // Angles in [0, 2 pi] stay; any other (negative, too large or not a number) becomes 2 pi.
    static double normalizedAngle(double);

    void loadView() override;
    void viewDidLoad() override;

    void showTab(LM_CustomColor_Type);
    LM_CustomColor_Type shownTabForTesting() const { return m_shownTab; }
    // The list of an image tab (gradient, pattern, texture, background); null for the others.
    ui::CollectionView* collectionFor(LM_CustomColor_Type) const;
    void applyColor(gfx::Color);
    void applyImage(Ref<gfx::Image>, std::optional<std::string> url);
    void onCancel() { finish(false); }
    void onApply() { finish(true); }
    void onEyeDropper();
    void onMoreColors(ui::View& sender);
    void onSelectImage();
    void selectPhotoControllerDidChooseImage(Ref<gfx::Image>, std::optional<std::string> url);
    void eyeDropperDidPickColor(gfx::Color) override;

private:
    const std::vector<LM_CustomColor_Type> mTools { LM_CustomColor_Type::_color, LM_CustomColor_Type::_gradient,
        LM_CustomColor_Type::_pattern, LM_CustomColor_Type::_texture, LM_CustomColor_Type::_background,
        LM_CustomColor_Type::_image };
    Ref<LMMainCustomColorPickerDelegate> delegate;
    gfx::Color orgColor { gfx::Color::white() };
    Ref<gfx::Image> orgImage;
    std::optional<std::string> orgImageUrl;
    gfx::Color currentColor { gfx::Color::white() };
    std::optional<std::string> currentImageUrl;
    Ref<gfx::Image> currentImage;
    Ref<ui::ViewController> mViewController;
    double orgImageAngle { 0 };
    double orgImageScale { 1 };

    Ref<WheelPickerView> toolPickerView;
    Ref<ui::View> viewColorList;
    Ref<ui::View> viewImageList;
    Ref<ui::Button> btnSelectImage;
    Ref<kit::RangeSlider> angleSlider;
    Ref<kit::RangeSlider> scaleSlider;

    void setupPicker();
    void hideAllTabViews();
    void loadImageTab(LM_CustomColor_Type);
    void storeSearchResult(LM_CustomColor_Type, bool success, const shell::LMAssetList*);
    void reloadImageTab(LM_CustomColor_Type);
    const shell::LMAssetList* cachedAssetList(ui::CollectionView&) const;
    // The colour grid and the four image tabs: their counts, cells and taps.
    size_t itemCount(ui::CollectionView&) const;
    Ref<ui::CollectionViewCell> configureCell(ui::CollectionView&, ui::IndexPath);
    void selectItem(ui::CollectionView&, ui::IndexPath);
    void updateOpacitySlider();
    // Angle and scale are only reported; the opacity turns the fill into a colour.
    void sliderDidChange(kit::RangeSlider&, double value);
    void startEyeDropper();
    // The desktop's colour dialog, anchored at the sender, reporting the colour at once and at every change.
    void presentSystemColorPicker(ui::View& sender);
    void finish(bool applied);
    // The tab's raw value in capitals.
    static std::string tabTitle(LM_CustomColor_Type);
    Ref<ui::CollectionView> makeImageCollection(const std::string& identifier);

    size_t numberOfItemsInPickerView(WheelPickerView&) override;
    std::optional<std::string> titleForItem(WheelPickerView&, size_t) override;
    void pickerViewDidSelectItem(WheelPickerView&, size_t) override;
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

    LM_CustomColor_Type m_shownTab { LM_CustomColor_Type::_none };
    std::map<LM_CustomColor_Type, Ref<ui::CollectionView>> m_imageCollections;
};

} // namespace controls

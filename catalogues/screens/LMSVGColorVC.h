#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "platform/gfx/Color.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/IndexPath.h"

class LMImageObjectView;

namespace ui {
class CollectionView;
}

// The editor panel that lists the distinct hexadecimal colours written in an SVG sticker's text and replaces
// the chosen one with a colour from the colour panel. It works on the text (whole colour tokens, written back
// as six digits) and draws the sticker again from it. Made by name from "EditorTool"; it recolours the canvas's
// selected image object. Main thread.
class LMSVGColorVC final : public controls::LMToolBaseVC,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMSVGColorVC";
    static constexpr const char* kCellIdentifier = "ColorCell";
    static constexpr int kSwatchTag = 102;

    ~LMSVGColorVC() override;

    std::optional<ui::IndexPath> selectedIndexPath;
    std::optional<gfx::Color> changedColor;
    std::optional<std::vector<std::string>> arrayColors;

    // The object to recolour instead of the canvas's selected one; set before the view loads.
    void setSvgObjForTesting(Ref<LMImageObjectView> object) { svgObj = std::move(object); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void clickOnBackButton();
    void loadColors();
    void replaceColor(const std::optional<std::string>& oldColor, const std::optional<std::string>& newColor);
    void applyPickedColor(gfx::Color);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    Ref<LMImageObjectView> svgObj;
    WeakRef<ui::CollectionView> colorCollectionView;

    // The object's SVG text; none without an object, without text, or when the bytes are not UTF-8.
    std::optional<std::string> svgText() const;
};

/*
 * Lists the colour tokens found in an SVG sticker's text as swatches and rewrites the text when a
 * new colour is picked. A tap stores the row and pushes the colour picker, whose callback runs
 * applyPickedColor, then replaceColor, which changes svgData, redraws the sticker and calls
 * loadColors. The text in svgObj is the source of truth: arrayColors is derived from it and must
 * be rebuilt after each change, or rows and colours no longer match. The object is settled in
 * viewDidLoad, before the first loadColors.
 */
#include "catalogues/screens/LMSVGColorVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/SVGColorTokens.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMToolBaseVC.h"
#include "controls/PanelChrome.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/PercentEncoding.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

// The grid is held weakly here and owned by the view, so it may already be gone, or never made if
// the view was not loaded.
LMSVGColorVC::~LMSVGColorVC()
{
    catalogue_screens::detachList(colorCollectionView.lock());
}

void LMSVGColorVC::loadView()
{
    auto root = controls::makePanelRoot(kPanelHeight);
    double width = root->bounds().width();
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    auto back
        = controls::makePanelButton("Back", "btnBack", { 8, 4, 70, 36 }, [this](ui::Button&) { clickOnBackButton(); });
    setEscapeButton(back);
    root->addSubview(back);
    auto title = ui::Label::create({ 88, 4, width - 176, 36 });
    title->setText("Sticker Colors");
    title->setFont(text::Font::boldSystemFont(15));
    title->setTextAlignment(text::TextAlignment::Center);
    title->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(title);
    auto grid = ui::CollectionView::create({ 0, 56, width, controls::LMEditToolCollectionViewFlowLayout::barHeight(1) },
        controls::LMEditToolCollectionViewFlowLayout::create());
    grid->setAccessibilityIdentifier("colorCollectionView");
    grid->setBackgroundColor(gfx::Color::clear());
    grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->registerClass<ui::CollectionViewCell>(kCellIdentifier);
    root->addSubview(grid);
    colorCollectionView = grid;
    setView(root);
}

void LMSVGColorVC::viewDidLoad()
{
    // The object is looked up once, at load: selecting another sticker later does not change what
    // this panel edits. The cast gives null when the selected object is not an image, and the list
    // then stays empty.
    controls::LMToolBaseVC::viewDidLoad();
    // Nobody set an object: the sticker selected on the canvas.
    if (!svgObj) {
        if (auto canvas = LMEditorView::current())
            svgObj = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().activeObjectView());
    }
    if (auto grid = colorCollectionView.lock()) {
        grid->setDataSource(this);
        grid->setDelegate(this);
    }
    loadColors();
}

void LMSVGColorVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMSVGColorVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

// The check for UTF-8 comes first because the token functions work on the bytes as text.
std::optional<std::string> LMSVGColorVC::svgText() const
{
    if (!svgObj || !svgObj->svgData || !base::isValidUtf8(*svgObj->svgData))
        return std::nullopt;
    return svgObj->svgData;
}

void LMSVGColorVC::loadColors()
{
    // The list is emptied before reading, so an object without readable text shows no swatches
    // instead of the former ones.
    arrayColors = std::vector<std::string> {};
    if (auto text = svgText())
        arrayColors = svgcolors::colorTokens(*text);
    if (auto grid = colorCollectionView.lock())
        grid->reloadData();
}

void LMSVGColorVC::replaceColor(const std::optional<std::string>& oldColor, const std::optional<std::string>& newColor)
{
    if (!svgObj)
        return;
    auto text = svgText();
    if (!text) {
        svgObj->svgData.reset();
        loadColors();
        return;
    }
    // The text changes first and the picture is then made from it, so the two agree. A missing
    // colour is passed on as an empty string.
    svgObj->svgData = svgcolors::replaceColorToken(*text, oldColor.value_or(""), newColor.value_or(""));
    // The sticker shows its new colours: drawn again from the changed text.
    if (auto picture = shell::AppUtils::imageFromSVGData(svgObj->svgData)) {
        // Both the object's original picture and the one on show are replaced, and the canvas is
        // marked as edited only when the new text could be drawn.
        svgObj->mOrgImage = picture;
        svgObj->setImage(picture, svgObj->imageWebUrl(), false);
        if (auto canvas = LMEditorView::current())
            markCanvasEdited(*canvas);
    }
    // The list is read again because the change can shorten it: turning one listed colour into
    // another that is already listed leaves one entry for both.
    loadColors();
}

// The old colour is read from the stored row at each call, not remembered from the tap, because
// loadColors has rebuilt the list after an earlier pick. Without a stored row the first colour is
// meant.
void LMSVGColorVC::applyPickedColor(gfx::Color color)
{
    changedColor = color;
    size_t row = selectedIndexPath ? selectedIndexPath->item : 0;
    // A change that merged two entries may leave the row past the shorter list: nothing to replace then.
    if (!arrayColors || row >= arrayColors->size())
        return;
    replaceColor((*arrayColors)[row], shell::hexStringRGB(color));
}

size_t LMSVGColorVC::numberOfItems(ui::CollectionView&, size_t)
{
    return arrayColors ? arrayColors->size() : 0;
}

Ref<ui::CollectionViewCell> LMSVGColorVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
    // The swatch is made once for each cell and found again by its tag, so a reused cell does not
    // gather a second one.
    auto* swatch = cell->contentView().viewWithTag(kSwatchTag);
    if (!swatch) {
        auto made = ui::View::create(cell->contentView().bounds());
        made->setTag(kSwatchTag);
        made->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        made->layer().setCornerRadius(5);
        made->setClipsToBounds(true);
        made->layer().setBorderWidth(1);
        made->layer().setBorderColor(gfx::Color(0.5, 0.5, 0.5, 0.5));
        cell->contentView().addSubview(made);
        // The plain pointer stays valid after the local reference ends because the content view
        // now owns the swatch.
        swatch = made.get();
    }
    if (arrayColors && path.item < arrayColors->size()) {
        swatch->setBackgroundColor(shell::colorFromHexString((*arrayColors)[path.item]));
        cell->setAccessibilityIdentifier("color." + (*arrayColors)[path.item]);
    }
    return cell;
}

void LMSVGColorVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // Stored before the picker opens, since applyPickedColor takes the row from here.
    selectedIndexPath = path;
    if (!arrayColors || path.item >= arrayColors->size())
        return;
    // The picker starts from the colour the tapped row has now.
    auto current = shell::colorFromHexString((*arrayColors)[path.item]);
    auto picker
        = controls::LMToolBaseVC::instantiate<controls::LMMainColorPicker>(controls::LMMainColorPicker::kIdentifier);
    if (!picker)
        return;
    // The picker keeps this callback, so it holds the panel weakly: a strong reference could keep
    // the panel alive, and a plain pointer could outlive it.
    auto weakSelf = base::weakSelf(this);
    picker->configure(current, shared_from_this(), [weakSelf](gfx::Color color) {
        if (auto self = weakSelf.lock())
            self->applyPickedColor(color);
    });
    if (auto* navigation = navigationController())
        navigation->pushViewController(picker, false);
}

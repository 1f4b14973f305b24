/*
 * Builds one screen that shows the controls side by side, with identifiers on most of them so that
 * scripts can find and operate them. Several controls report to a status label, a white board
 * holds the draggable view, the image cells and the popover target, and a child navigation
 * controller fills the tool area at the bottom. The first panel there pushes the colour panels
 * onto that same stack and opens the dialogs. The gallery itself is the data source of the strip
 * and the image cells, and the strip's delegate.
 */
#include "ControlsGallery.h"

#include "controls/LMColorButton.h"
#include "controls/LMColorPicker.h"
#include "controls/LMDraggableView.h"
#include "controls/LMEnterColorHexVC.h"
#include "controls/LMImageItemCell.h"
#include "controls/LMInputBoxView.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMMainCustomColorPicker.h"
#include "controls/MidpointSlider.h"
#include "controls/PanelChrome.h"
#include "controls/RoundView.h"
#include "controls/TagLinkLabel.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/window/Screen.h"
#include "tests/support/ViewById.h"

namespace controls::testing {

namespace {

    // A strip item's index is an index into this list: the item count, the titles and the status
    // text are all taken from it.
    const std::vector<std::string> kStripTitles { "TEXT", "FONT", "COLOR", "OUTLINE", "SHADOW", "BUBBLE", "CURVE",
        "SPACING", "ALIGN" };

    // The first panel of the tool area: opens the colour panels and dialogs.
    class GalleryPanel : public LMToolBaseVC {
    public:
        explicit GalleryPanel(ControlsGallery& gallery)
            : m_gallery(gallery)
        {
        }

        void loadView() override
        {
            auto root = makePanelRoot(188);
            double width = root->bounds().size.width;
            // Two outer margins and two gaps of 10 points take up 40; the three columns share the
            // rest.
            double column = (width - 40) / 3;
            auto add = [&](const char* title, const char* identifier, int index, std::function<void()> action) {
                // Three buttons go in a row. Index 4 is column 1 of row 1, so x is one column plus
                // 20 points and y is 12 + 52 = 64.
                double x = 10 + (index % 3) * (column + 10);
                double y = 12 + (index / 3) * 52;
                // The action is copied into the button's handler, because the parameter is gone by
                // the time of a tap.
                auto button
                    = makePanelButton(title, identifier, { x, y, column, 44 }, [action](ui::Button&) { action(); });
                button->setBackgroundColor(gfx::Color::fromWhite(1, 0.1));
                button->layer().setCornerRadius(8);
                root->addSubview(button);
            };
            add("Preset colours", "openPresetPanel", 0, [this] {
                auto panel = LMToolBaseVC::instantiate<LMMainColorPicker>(LMMainColorPicker::kIdentifier);
                auto self = shared_from_this();
                // The picked colour goes into the gallery's lastEvent, not into the status label.
                panel->configure(gfx::Color(0.2, 0.5, 0.9), self,
                    [this](gfx::Color color) { m_gallery.lastEvent = "colour " + color.toString(); });
                navigationController()->pushViewController(panel, false);
            });
            add("Fill picker", "openFillPicker", 1, [this] {
                auto picker = LMToolBaseVC::instantiate<LMMainCustomColorPicker>(LMMainCustomColorPicker::kIdentifier);
                picker->setInputs({ .orgColor = gfx::Color(1, 0.8, 0),
                    .orgImageAngle = -1,
                    .orgImageScale = 2,
                    .mViewController = shared_from_this() });
                navigationController()->pushViewController(picker, false);
            });
            add("Colour wheel", "openColourWheel", 2, [this] {
                auto panel = LMToolBaseVC::instantiate<LMColorPicker>(LMColorPicker::kIdentifier);
                panel->setOrgColor(gfx::Color(0.9, 0.2, 0.3, 0.8));
                navigationController()->pushViewController(panel, false);
            });
            add("Input box", "openInputBox", 3, [] {
                auto box = LMInputBoxView::create(LMInputBoxType::loginAndPasswordInput);
                box->setContent({ .title = "Sign in", .message = "Enter your account" });
                box->show();
            });
            add("Hex entry", "openHexEntry", 4, [this] {
                auto entry = base::makeRef<LMEnterColorHexVC>();
                entry->orgColor = gfx::Color(1, 0.5, 0);
                // This style keeps the gallery's view in place beneath the dialog, so it can show
                // through wherever the dialog is transparent.
                entry->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
                entry->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
                m_gallery.present(entry, true);
            });
            setView(root);
        }

    private:
        // A plain reference, so the gallery has to outlive the panel: the button actions write to
        // it and present from it.
        ControlsGallery& m_gallery;
    };

} // namespace

ControlsGallery::ControlsGallery()
{
    m_tools = base::makeRef<ui::NavigationController>();
}

void ControlsGallery::loadView()
{
    auto size = ui::Screen::main().bounds().size;
    auto root = ui::View::create({ { 0, 0 }, size });
    root->setBackgroundColor(gfx::Color::fromWhite(0.93));
    double width = size.width;

    auto tags = TagLinkLabel::create({ 12, 50, width - 24, 60 });
    tags->setAccessibilityIdentifier("tagLine");
    tags->setNumberOfLines(0);
    tags->setFont(text::Font::systemFont(15));
    // The status label does not exist yet at this point. The handler reads the member when a tap
    // comes, by which time loadView has created it.
    tags->handleHashtagTap([this](const std::string& word) { m_status->setText("hashtag " + word); });
    tags->setText("Popular images: #love #wallpaper #business @vantor www.example.com/photos/best");
    root->addSubview(tags);

    auto strip = WheelPickerView::create({ 0, 116, width, 40 });
    strip->setAccessibilityIdentifier("toolStrip");
    strip->setDataSource(this);
    strip->setDelegate(this);
    strip->setFont(text::Font::boldSystemFont(13));
    strip->setHighlightedFont(text::Font::boldSystemFont(13));
    strip->setTextColor(gfx::Color::gray());
    strip->setHighlightedTextColor(gfx::Color::black());
    strip->setInteritemSpacing(25);
    strip->setPickerViewStyle(WheelPickerViewStyle::flat);
    strip->setMaskDisabled(false);
    root->addSubview(strip);

    auto slider = MidpointSlider::create({ 12, 164, width - 150, 30 });
    slider->setAccessibilityIdentifier("curveSlider");
    // The range is set before the value, so that 0 is taken as the middle of -100 to 100 and not
    // judged against the range the slider was created with.
    slider->setMinimumValue(-100);
    slider->setMaximumValue(100);
    slider->setCurrentValue(0);
    slider->addAction(
        [this](ui::Control& control) {
            // The conversion to int cuts towards zero, so 12.9 reads "curve 12" and -0.6 reads
            // "curve 0".
            m_status->setText("curve " + std::to_string(int(static_cast<MidpointSlider&>(control).currentValue())));
        },
        ui::ControlEvent::ValueChanged);
    root->addSubview(slider);
    auto colorButton = LMColorButton::create({ width - 130, 162, 34, 34 });
    colorButton->setAccessibilityIdentifier("colorButton");
    colorButton->setColor(gfx::Color(0.9, 0.1, 0.4));
    root->addSubview(colorButton);
    auto round = RoundView::create({ width - 88, 164, 30, 30 });
    round->setBackgroundColor(gfx::Color(0.2, 0.6, 0.3));
    // Half of the 30-point side, which turns the square into a circle.
    round->setCornerRadius(15);
    round->setBorderWidth(2);
    root->addSubview(round);
    auto roundButton = RoundButton::create({ width - 50, 164, 40, 30 });
    roundButton->setBackgroundColor(gfx::Color(0.3, 0.3, 0.3));
    roundButton->setTitle(std::string("A/B"));
    roundButton->setCornerRadius(8);
    root->addSubview(roundButton);

    m_status = ui::Label::create({ 12, 200, width - 24, 20 });
    m_status->setAccessibilityIdentifier("status");
    m_status->setFont(text::Font::systemFont(12));
    m_status->setText("ready");
    root->addSubview(m_status);

    // The board gets the height left after 226 points above it and 188 + 40 below. On a screen 844
    // points high that is 390. It is fixed here: a later change of the tool area's height moves
    // the tool area alone.
    auto board = ui::View::create({ 12, 226, width - 24, size.height - 226 - 188 - 40 });
    board->setAccessibilityIdentifier("canvas");
    board->setBackgroundColor(gfx::Color::white());
    board->setClipsToBounds(true);
    auto boardSize = board->bounds().size;
    auto draggable = LMDraggableView::create({ 12, 12, 90, 60 });
    draggable->setAccessibilityIdentifier("draggable");
    draggable->setBackgroundColor(gfx::Color(0.98, 0.75, 0.2));
    draggable->layer().setCornerRadius(6);
    board->addSubview(draggable);
    auto cellLayout = ui::CollectionViewFlowLayout::create();
    cellLayout->setScrollDirection(ui::ScrollDirection::Horizontal);
    cellLayout->setItemSize({ 44, 44 });
    cellLayout->setMinimumLineSpacing(6);
    // Four cells of 44 points with gaps of 6 need 194 points, 4 more than the width of 190, so the
    // row scrolls from the fourth image on.
    auto images = ui::CollectionView::create({ boardSize.width - 200, 12, 190, 44 }, cellLayout);
    images->setAccessibilityIdentifier("imageCells");
    images->registerCell(LMImageItemCell::kReuseIdentifier, [] { return base::makeRef<LMImageItemCell>(); });
    images->setDataSource(this);
    board->addSubview(images);
    m_popoverTarget = ui::View::create({ boardSize.width / 2 - 30, boardSize.height / 2 - 20, 60, 40 });
    m_popoverTarget->setAccessibilityIdentifier("popoverTarget");
    m_popoverTarget->setBackgroundColor(gfx::Color(0.3, 0.5, 0.9));
    board->addSubview(m_popoverTarget);
    // The position in this list is cast to PopoverType below, so the titles have to stay in the
    // order of that enum's values.
    const char* sides[] = { "Up", "Down", "Left", "Right" };
    for (int i = 0; i < 4; ++i) {
        auto button = ui::Button::create(ui::ButtonType::System, { 8 + i * 70.0, boardSize.height - 40, 64, 32 });
        button->setTitle(std::string(sides[i]));
        button->setAccessibilityIdentifier(std::string("popover") + sides[i]);
        button->addAction([this, i](ui::Control&) { showPopover(PopoverType(i)); }, ui::ControlEvent::TouchUpInside);
        board->addSubview(button);
    }
    root->addSubview(board);

    // The controller becomes a child before its view is added, and is told that the move is
    // complete once the view is in place. Keep these steps in that order.
    addChild(m_tools);
    // The area ends at the screen's bottom edge and is 34 points taller than the height asked for.
    // viewDidLayoutSubviews and setToolAreaHeight use the same sum, so all three have to change
    // together.
    m_tools->view().setFrame({ 0, size.height - m_toolAreaHeight - 34, width, m_toolAreaHeight + 34 });
    m_tools->view().setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin);
    root->addSubview(m_tools->viewRef());
    m_tools->didMoveToParent(this);
    m_tools->setViewControllers({ base::makeRef<GalleryPanel>(*this) }, false);
    setView(root);
}

void ControlsGallery::viewDidLayoutSubviews()
{
    auto size = view().bounds().size;
    auto frame = m_tools->view().frame();
    // The frame is set again just when its height or bottom edge is off, so a layout pass that
    // finds it right changes nothing. The width is not compared; the flexible-width mask set in
    // loadView looks after it.
    if (frame.size.height != m_toolAreaHeight + 34 || frame.maxY() != size.height)
        m_tools->view().setFrame({ 0, size.height - m_toolAreaHeight - 34, size.width, m_toolAreaHeight + 34 });
}

void ControlsGallery::setToolAreaHeight(double height)
{
    m_toolAreaHeight = height;
    auto size = view().bounds().size;
    // Applied at once, so a caller need not wait for a layout pass. The next pass finds the same
    // height and bottom edge and leaves the frame alone.
    m_tools->view().setFrame({ 0, size.height - m_toolAreaHeight - 34, size.width, m_toolAreaHeight + 34 });
}

void ControlsGallery::showPopover(PopoverType side)
{
    // The open popover goes first, because m_popover holds a single one and is about to be
    // overwritten.
    if (m_popover)
        m_popover->dismiss();
    auto menu = ui::View::create({ 0, 0, 150, 44 });
    const char* items[] = { "Copy", "Lock", "Delete" };
    // Three items of 50 points fill the menu's width of 150 exactly; a fourth would need a wider
    // menu.
    for (int i = 0; i < 3; ++i) {
        auto item = ui::Button::create(ui::ButtonType::System, { i * 50.0, 0, 50, 44 });
        item->setTitle(std::string(items[i]));
        item->setTitleColor(ui::DynamicColor(gfx::Color::white()));
        item->setTitleLabelFont(text::Font::systemFont(14));
        menu->addSubview(item);
    }
    auto* canvas = m_popoverTarget->superview();
    m_popover = LMPopover::create({ { PopoverOption::Kind::type, side },
        { PopoverOption::Kind::color, gfx::Color::fromWhite(0.15) }, { PopoverOption::Kind::sideOffset, 4.0 } });
    // Showing comes before the lookup below, which expects to find the overlay inside the canvas.
    m_popover->show(menu, *m_popoverTarget, *canvas);
    // Scripts dismiss the popover by tapping its overlay by name; it covers the buttons that show the others.
    testing_support::viewById(*canvas, "blackOverlay").setAccessibilityIdentifier("popoverOverlay");
}

size_t ControlsGallery::numberOfItemsInPickerView(WheelPickerView&)
{
    return kStripTitles.size();
}

std::optional<std::string> ControlsGallery::titleForItem(WheelPickerView&, size_t item)
{
    return kStripTitles.at(item);
}

size_t ControlsGallery::numberOfItems(ui::CollectionView&, size_t)
{
    // The list is read at each call, so an empty one simply gives a row without cells. After
    // changing it, the collection has to be reloaded to ask again.
    return imageUrls.size();
}

Ref<ui::CollectionViewCell> ControlsGallery::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    // The cast is unchecked. It holds because loadView registers this identifier with a maker that
    // returns LMImageItemCell.
    auto cell = std::static_pointer_cast<LMImageItemCell>(
        collection.dequeueReusableCell(LMImageItemCell::kReuseIdentifier, path));
    cell->setImage(imageUrls.at(path.item));
    return cell;
}

void ControlsGallery::pickerViewDidSelectItem(WheelPickerView&, size_t item)
{
    // The strip gets its delegate before loadView creates the label, so a selection reported in
    // between finds it null and is dropped.
    if (m_status)
        m_status->setText("strip " + kStripTitles.at(item));
}

} // namespace controls::testing

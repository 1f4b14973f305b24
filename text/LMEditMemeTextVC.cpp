/*
 * Builds and runs the panel that edits a meme's captions. setInputs stores the starting values,
 * loadView creates the controls, and viewDidLoad fills them and picks the rows to show from the
 * canvas's style, so setInputs must come first and the canvas must be installed by then. After
 * that each handler sends its change straight to the object held in memeCanvasActions() and marks
 * the canvas as edited. The handlers fetch that object anew each time and skip the call when there
 * is none. Apply therefore only closes the panel, while Cancel first sends back the stored sizes
 * and shadow.
 */
#include "text/LMEditMemeTextVC.h"

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "controls/ScreenBuilders.h"
#include "editor/LMCanvasEdits.h"
#include "editor/StoryboardScenes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/ColorCatalog.h"
#include "shell/NotificationNames.h"
#include "shell/UIKitExtensions.h"
#include "text/LMFontPickerVC.h"
#include "text/PanelToolPicker.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelSupport.h"

using shell::MEME_STYLE;

// A static inside the function is built on the first call, so code that runs during start-up can
// use the slot too. Callers share the one slot by reference.
base::Installed<std::shared_ptr<LMMemeCanvasActions>>& memeCanvasActions()
{
    static base::Installed<std::shared_ptr<LMMemeCanvasActions>> actions;
    return actions;
}

void LMEditMemeTextVC::registerScene()
{
    scenes::registerScene<LMEditMemeTextVC>(kStoryboardName);
}

LMEditMemeTextVC::~LMEditMemeTextVC()
{
    // The id is still 0 when viewDidLoad never ran, so this call can come without a registered
    // observer.
    base::NotificationCenter::defaultCenter().removeObserver(m_fontObserver);
}

void LMEditMemeTextVC::loadView()
{
    // The frames below are worked out from this one width, and the resizing masks carry them over
    // to other widths.
    auto root = text_panels::makePanelRoot(*this);
    double width = root->bounds().width();
    // The actions hold a bare pointer to the panel. A counted reference would make the panel and
    // its own buttons keep each other alive.
    auto button
        = [&](ui::View& parent, const char* identifier, const char* title, gfx::Rect frame,
              std::function<void()> action) { return controls::addButton(parent, title, identifier, frame, action); };
    // Built at a phone's width: rows span a wider panel, and what lies at the right edge keeps to it.
    auto spanning = [](ui::View& view) { view.setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth); };
    auto label = [&](ui::View& parent, gfx::Rect frame) {
        auto made = ui::Label::create(frame);
        made->setTextColor(text_panels::panelColor("textWhite", gfx::Color::white()));
        made->setFont(text::Font::systemFont(12));
        parent.addSubview(made);
        return made;
    };
    // The panel hides the editor's header: Escape is its Cancel, which takes the sizes tried back.
    setEscapeButton(button(*root, "btnCancel", "Cancel", { 4, 4, 60, 36 }, [this] { clickOnCancel(); }));
    // With a root 320 wide, Apply starts at 256 and ends at 316. The picker runs from 70 to 250,
    // between the two buttons.
    button(*root, "btnApply", "Apply", { width - 64, 4, 60, 36 }, [this] {
        clickOnApply();
    })->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    toolPickerView = controls::WheelPickerView::create({ 70, 4, width - 140, 36 });
    spanning(*toolPickerView);
    toolPickerView->setAccessibilityIdentifier("toolPickerView");
    root->addSubview(toolPickerView);

    viewBasic = ui::View::create({ 0, 44, width, kPanelHeight - 44 });
    viewBasic->setAccessibilityIdentifier("viewBasic");
    spanning(*viewBasic);
    root->addSubview(viewBasic);
    // Has the same frame as viewBasic and is added after it, so it lies on top. It must be hidden
    // while the basic rows are in use.
    viewAdvanced = ui::View::create({ 0, 44, width, kPanelHeight - 44 });
    spanning(*viewAdvanced);
    root->addSubview(viewAdvanced);

    viewTextFont = ui::View::create({ 0, 0, width, 40 });
    viewTextFont->setAccessibilityIdentifier("viewTextFont");
    spanning(*viewTextFont);
    viewBasic->addSubview(viewTextFont);
    button(*viewTextFont, "btnFont", "Font", { 10, 4, 50, 32 }, [this] { onFontSelection(); });
    lblFont = label(*viewTextFont, { 64, 4, 200, 32 });
    btnTextColor = controls::LMColorButton::create({ width - 50, 4, 32, 32 });
    btnTextColor->setAccessibilityIdentifier("btnTextColor");
    btnTextColor->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    btnTextColor->addAction([this](ui::Control&) { onTextColor(); }, ui::ControlEvent::TouchUpInside);
    viewTextFont->addSubview(btnTextColor);

    // Two rows 40 high at 0 and 44 end at 84, inside the height of 88.
    viewSize = ui::View::create({ 0, 44, width, 88 });
    viewSize->setAccessibilityIdentifier("viewSize");
    spanning(*viewSize);
    viewBasic->addSubview(viewSize);
    // Stores the new views in the members passed by reference and adds the row to viewSize, which
    // must exist before the first call.
    auto sizeRow = [&](double y, const char* identifier, Ref<ui::View>& row, Ref<ui::Label>& caption,
                       Ref<kit::RangeSlider>& slider) {
        row = ui::View::create({ 0, y, width, 40 });
        spanning(*row);
        caption = label(*row, { 10, 4, 110, 32 });
        slider = kit::RangeSlider::create({ 120, 4, width - 130, 32 });
        slider->setAccessibilityIdentifier(identifier);
        spanning(*slider);
        row->addSubview(slider);
        viewSize->addSubview(row);
    };
    sizeRow(0, "topSizeSlider", viewTopSize, lblTopSize, topSizeSlider);
    sizeRow(44, "bottomSizeSlider", viewBottomSize, lblBottomSize, bottomSizeSlider);
    viewTopSize->setAccessibilityIdentifier("viewTopSize");
    lblTopSize->setAccessibilityIdentifier("lblTopSize");
    viewBottomSize->setAccessibilityIdentifier("viewBottomSize");
    lblBottomSize->setAccessibilityIdentifier("lblBottomSize");

    // Sits at the top of viewBasic, where viewTextFont also lies. viewDidLoad shows one of the two
    // and hides the other.
    viewDropShadow = ui::View::create({ 0, 0, width, 44 });
    viewDropShadow->setAccessibilityIdentifier("viewDropShadow");
    spanning(*viewDropShadow);
    auto shadowLabel = label(*viewDropShadow, { 10, 6, 120, 32 });
    shadowLabel->setText("Drop shadow");
    shadowSwitch = ui::Switch::create({ 140, 6 });
    shadowSwitch->setAccessibilityIdentifier("shadowSwitch");
    shadowSwitch->addAction([this](ui::Control&) { onChangeDropShadow(); }, ui::ControlEvent::ValueChanged);
    viewDropShadow->addSubview(shadowSwitch);
    viewBasic->addSubview(viewDropShadow);
}

// Touches no control, so it can run before the views exist. The sizes and the shadow state kept
// here are not changed by later edits, which is what lets Cancel return to them.
void LMEditMemeTextVC::setInputs(Inputs inputs)
{
    topTextSize = inputs.topTextSize;
    bottomTextSize = inputs.bottomTextSize;
    defaultTopTextSize = inputs.defaultTopTextSize;
    defaultBottomTextSize = inputs.defaultBottomTextSize;
    textFont = std::move(inputs.textFont);
    textColor = inputs.textColor;
    isDropShadow = inputs.isDropShadow;
}

void LMEditMemeTextVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    auto canvas = memeCanvasActions().value();
    // Read once, so a canvas installed later does not change the rows. No canvas gives no style,
    // which falls to the default case: the font row stays and both size rows are hidden.
    memeStyle = canvas ? canvas->memeStyle() : std::nullopt;
    text_panels::setUpToolPicker(*toolPickerView, this, this);
    // Item 1 is BASIC in mTools. Item 0 is an action and has no page of controls to open on.
    text_panels::showFirstTool(*toolPickerView, 1);

    lblFont->setText(textFont ? std::string(shell::faceName(*textFont)) : std::string());
    text_panels::showColor(*btnTextColor, textColor);
    // The limit for styles that the test further down does not name, such as the white border.
    topMaxValue = bottomMaxValue = 100;
    // Sets a full starting state, so that each case names only what differs from it.
    viewTextFont->setHidden(false);
    viewSize->setHidden(false);
    viewTopSize->setHidden(true);
    viewBottomSize->setHidden(true);
    viewDropShadow->setHidden(true);
    auto style = memeStyle.value_or(MEME_STYLE::_NONE);
    switch (style) {
    case MEME_STYLE::_STANDARD:
    case MEME_STYLE::_BLACK_BORDER:
    case MEME_STYLE::_TOP_BOTTOM:
        viewTopSize->setHidden(false);
        viewBottomSize->setHidden(false);
        lblTopSize->setText("Top Text Size");
        lblBottomSize->setText("Bottom Text Size");
        break;
    case MEME_STYLE::_QUOTE:
        viewTopSize->setHidden(false);
        viewBottomSize->setHidden(false);
        lblTopSize->setText("Quote Size");
        lblBottomSize->setText("Author Size");
        break;
    case MEME_STYLE::_WHITE_BORDER:
    case MEME_STYLE::_BLACK_LINE:
        // These styles have one text, edited through the top slider. The bottom slider stays
        // hidden but still holds a value, which is sent along with each size change.
        viewTopSize->setHidden(false);
        lblTopSize->setText("MEME Text Size");
        break;
    case MEME_STYLE::_KEEP_CALM:
        viewDropShadow->setHidden(false);
        viewTextFont->setHidden(true);
        viewSize->setHidden(true);
        break;
    default:
        break;
    }
    if (style == MEME_STYLE::_STANDARD || style == MEME_STYLE::_BLACK_BORDER || style == MEME_STYLE::_QUOTE
        || style == MEME_STYLE::_TOP_BOTTOM) {
        // Twice the default puts the default near the middle of the range: a default of 40 gives 5
        // to 80. The defaults must have been set, since 0 would put the maximum below the minimum
        // of 5.
        topMaxValue = 2 * defaultTopTextSize;
        bottomMaxValue = 2 * defaultBottomTextSize;
    }
    shadowSwitch->setOn(isDropShadow, false);
    // Both sliders are set up even when hidden, because the handlers read both. Each gets its
    // delegate only after its value, so filling it in cannot reach rangeSliderDidChange and mark
    // the canvas as edited.
    text_panels::configureValueSlider(*topSizeSlider, 5, topMaxValue, topTextSize, true, 1);
    topSizeSlider->setDelegate(this);
    text_panels::configureValueSlider(*bottomSizeSlider, 5, bottomMaxValue, bottomTextSize, true, 1);
    bottomSizeSlider->setDelegate(this);

    // The notification centre keeps the closure. A strong reference in it would keep the panel
    // alive, and the destructor that removes the observer would never run.
    auto weak = base::weakSelf(this);
    m_fontObserver = base::NotificationCenter::defaultCenter().addObserver(
        shell::updateTextFontNameNotification, [weak](const base::Notification& note) {
            auto panel = weak.lock();
            // The pointer form of any_cast gives null when the object is not a std::string, and
            // such a notification is ignored.
            auto* name = std::any_cast<std::string>(&note.object);
            if (panel && name)
                panel->updateEditTextFontName(*name);
        });
}

size_t LMEditMemeTextVC::numberOfItemsInPickerView(controls::WheelPickerView&)
{
    return mTools.size();
}

std::optional<std::string> LMEditMemeTextVC::titleForItem(controls::WheelPickerView&, size_t item)
{
    return item < mTools.size() ? std::optional<std::string>(mTools[item]) : std::nullopt;
}

void LMEditMemeTextVC::pickerViewDidSelectItem(controls::WheelPickerView&, size_t item)
{
    // Starts text editing on the canvas and leaves the visible page as it is.
    if (item == 0) {
        if (auto canvas = memeCanvasActions().value())
            canvas->memeTextClicked();
    } else if (item == 1) {
        viewBasic->setHidden(true);
        viewAdvanced->setHidden(true);
        viewBasic->setHidden(false);
    }
}

// Ignores which slider moved and sends both sizes, since the canvas takes them as a pair. Dragging
// the top from 40 to 52 with the bottom at 30 sends 52 and 30.
void LMEditMemeTextVC::rangeSliderDidChange(kit::RangeSlider&, double, double)
{
    if (auto canvas = memeCanvasActions().value()) {
        canvas->setMemeTextSizes(topSizeSlider->selectedMaximum(), bottomSizeSlider->selectedMaximum());
        markCanvasEdited();
    }
}

void LMEditMemeTextVC::onFontSelection()
{
    // No callback goes with this call; new font names reach the panel through the observer set in
    // viewDidLoad.
    LMFontPickerVC::openFromPanel(*this, textFont);
}

// Makes the same face once for each slider's size, so sizes of 48 and 30 give two fonts. Only the
// top one is kept in textFont, which the font picker is opened with next time. The label and
// textFont change even without a canvas.
void LMEditMemeTextVC::updateEditTextFontName(const std::string& name)
{
    lblFont->setText(name);
    auto top = text::Font::named(name, topSizeSlider->selectedMaximum());
    auto bottom = text::Font::named(name, bottomSizeSlider->selectedMaximum());
    textFont = top;
    if (auto canvas = memeCanvasActions().value()) {
        canvas->setMemeTextFont(top, bottom);
        markCanvasEdited();
    }
}

void LMEditMemeTextVC::onTextColor()
{
    // Starts from the button's colour, because textColor keeps the value from setInputs and does
    // not follow later picks. The cast relies on the callback being given this same panel.
    text_panels::pushColorPicker(*this, btnTextColor->color(),
        [](ui::ViewController& panel, gfx::Color color) { static_cast<LMEditMemeTextVC&>(panel).pickedColor(color); });
}

void LMEditMemeTextVC::pickedColor(gfx::Color color)
{
    text_panels::showColor(*btnTextColor, color);
    if (auto canvas = memeCanvasActions().value()) {
        // The canvas takes a colour for each caption; the panel has one button, so both get the
        // same.
        canvas->setMemeTextColor(color, color);
        markCanvasEdited();
    }
}

void LMEditMemeTextVC::onChangeDropShadow()
{
    if (auto canvas = memeCanvasActions().value()) {
        canvas->setKeepCalmDropShadow(shadowSwitch->isOn());
        markCanvasEdited();
    }
}

void LMEditMemeTextVC::clickOnApply()
{
    // The pop may release the last reference to the panel, so no member should be used after it.
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

void LMEditMemeTextVC::clickOnCancel()
{
    if (auto canvas = memeCanvasActions().value()) {
        // Opened at 40 and 30 and dragged to 52 and 30, the canvas gets 40 and 30 back. This comes
        // before the pop, while the members are sure to exist.
        canvas->setMemeTextSizes(topTextSize, bottomTextSize);
        canvas->setKeepCalmDropShadow(isDropShadow);
    }
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

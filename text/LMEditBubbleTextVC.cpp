/*
 * Builds two tool panels for speech bubbles: a picker that adds a new bubble of a chosen kind, and
 * a panel that edits the bubble held in m_textObj. The picker reaches the canvas through the
 * object installed in canvasHook(), while the edit panel writes straight to its text object. The
 * edit panel's controls are filled from that object when the view loads, so the object has to be
 * set before then. Afterwards a user's change goes from control to object, and an applied backup
 * item comes back through didApplyBackupItem, which refreshes the matching control from the
 * object.
 */
#include "text/LMEditBubbleTextVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/StoryboardScenes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/UIKitExtensions.h"
#include "text/BubbleImage.h"
#include "text/LMCanvasText.h"
#include "text/LMEnterTextVC.h"
#include "text/LMFontPickerVC.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelSupport.h"

using text_panels::addButton;
using text_panels::showColor;

void LMEditTextBubblesVC::registerScene()
{
    scenes::registerScene<LMEditTextBubblesVC>(kStoryboardName);
}

// The slot is a function-local static returned by reference, so whoever installs the canvas
// actions and the picker that reads them share one hook. It is constructed on the first call.
base::Installed<std::shared_ptr<LMBubbleCanvasActions>>& LMEditTextBubblesVC::canvasHook()
{
    static base::Installed<std::shared_ptr<LMBubbleCanvasActions>> hook;
    return hook;
}

void LMEditTextBubblesVC::loadView()
{
    auto root = text_panels::makePanelRoot(*this);
    setEscapeButton(addButton(*root, "btnBack", "Back", { 8, 8, 60, 36 }, [this] { onBack(); }));
    const std::pair<LM_BUBBLE_TYPE, const char*> kinds[]
        = { { LM_BUBBLE_TYPE::square, "btnBubbleSquare" }, { LM_BUBBLE_TYPE::talk, "btnBubbleTalk" },
              { LM_BUBBLE_TYPE::thought, "btnBubbleThought" }, { LM_BUBBLE_TYPE::comic, "btnBubbleComic" } };
    // The buttons are 76 wide with a step of 90, so they start at 20, 110, 200 and 290, leave gaps
    // of 14 and end at 366.
    double x = 20;
    for (auto& [kind, identifier] : kinds) {
        auto button = ui::Button::create(ui::ButtonType::Custom, { x, 60, 76, 76 });
        // The four spread across a wider panel as they do across a phone's.
        button->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleWidth
            | ui::AutoresizingMask::FlexibleRightMargin);
        button->setAccessibilityIdentifier(identifier);
        button->setImage(bubble_image::makeBubbleImage(kind, gfx::Color::white(), gfx::Color::black(), 4, 2));
        // `kind` refers to an element of the local array, which is gone by the time the button is
        // tapped. The action therefore captures its own copy of the value.
        LM_BUBBLE_TYPE picked = kind;
        button->addAction([this, picked](ui::Control&) { onBubble(picked); }, ui::ControlEvent::TouchUpInside);
        root->addSubview(button);
        x += 90;
    }
}

void LMEditTextBubblesVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView("LMEditTextBubblesVC");
}

// Stops quietly when no canvas is installed or its presenter has gone. The locked presenter stays
// alive for the call, and the completion holds the canvas actions by shared pointer, so they still
// exist when the text is confirmed later.
void LMEditTextBubblesVC::onBubble(LM_BUBBLE_TYPE kind)
{
    auto canvas = canvasHook().value();
    auto presenter = canvas ? canvas->presenter().lock() : nullptr;
    if (!presenter)
        return;
    LMCanvasText::presentTextEntry(presenter.get(),
        [canvas, kind](const std::string& text, const std::string& fontName, text::TextAlignment alignment,
            bool underline) { canvas->addText(text, fontName, alignment, underline, kind); });
}

void LMEditTextBubblesVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

void LMEditBubbleTextVC::registerScene()
{
    scenes::registerScene<LMEditBubbleTextVC>(kStoryboardName);
}

// The text object is shared and may outlive the panel, so its backup manager must not keep the
// panel as its delegate. The observer id is still 0 here if viewDidLoad never ran.
LMEditBubbleTextVC::~LMEditBubbleTextVC()
{
    if (m_textObj)
        m_textObj->backupManager()->notifyDelegate.reset();
    base::NotificationCenter::defaultCenter().removeObserver(m_fontObserver);
}

void LMEditBubbleTextVC::loadView()
{
    auto root = text_panels::makePanelRoot(*this);
    double width = root->bounds().width();
    addButton(*root, "btnFont", "Font", { 8, 4, 50, 32 }, [this] { onFontSelection(); });
    lblFont = text_panels::addCaption(*root, "", { 60, 4, 150, 32 });
    lblFont->setAccessibilityIdentifier("lblFont");
    // Built at a phone's width: the buttons at the right keep to the right edge of a wider panel.
    auto right = [](Ref<ui::Button> button) { button->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin); };
    right(addButton(*root, "btnFlipHorizontal", "\xE2\x87\x86", { 210, 4, 40, 32 }, [this] { onFlipHorizontal(); }));
    right(addButton(*root, "btnFlipVertical", "\xE2\x87\x85", { 250, 4, 40, 32 }, [this] { onFlipVertical(); }));
    right(addButton(*root, "btnEditText", "Edit", { 290, 4, 45, 32 }, [this] { onEditText(); }));
    right(addButton(*root, "btnDone", "Done", { 335, 4, 50, 32 }, [this] { onDone(); }));

    auto colorButton = [&](const char* identifier, gfx::Rect frame, std::function<void()> action) {
        return text_panels::addColorButton(*root, identifier, frame, std::move(action));
    };
    btnTextColor = colorButton("btnTextColor", { 12, 48, 34, 34 }, [this] { onTextColor(); });
    btnBubbleColor = colorButton("btnBubbleColor", { 60, 48, 34, 34 }, [this] { openColorPanel(1); });
    right(addButton(*root, "btnDelete", "Delete", { width - 80, 48, 70, 34 }, [this] { onDelete(); }));
    btnOutlineColor = colorButton("btnOutlineColor", { 12, 96, 34, 34 }, [this] { openColorPanel(2); });
    // The right edge follows the width of the root: at 390 the slider is 320 wide and runs from 56
    // to 376. From then on the flexible width keeps these margins.
    outlineSlider = kit::RangeSlider::create({ 56, 96, width - 70, 34 });
    outlineSlider->setAccessibilityIdentifier("outlineSlider");
    outlineSlider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(outlineSlider);
    btnShadowColor = colorButton("btnShadowColor", { 12, 140, 34, 34 }, [this] { openColorPanel(3); });
    shadowSlider = kit::RangeSlider::create({ 56, 140, width - 70, 34 });
    shadowSlider->setAccessibilityIdentifier("shadowSlider");
    shadowSlider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(shadowSlider);
}

// The controls made in loadView exist by now, so they can be filled first. Only then does the
// panel start to follow font changes of the text, which arrive in updateEditTextFontName; the
// returned id is kept for the destructor.
void LMEditBubbleTextVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    setupControls();
    m_fontObserver = text_panels::followText(*this, m_textObj.get(), &LMEditBubbleTextVC::updateEditTextFontName);
}

void LMEditBubbleTextVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    text_panels::panelWillAppear(*this, m_textObj.get());
    shell::logScreenView("LMEditBubbleTextVC");
}

// Copies the object's state into the controls. Without an object the font label is empty and both
// sliders stand at 0; a bubble without a colour of its own is shown as white. It runs once, from
// viewDidLoad, so an object set later is not picked up here.
void LMEditBubbleTextVC::setupControls()
{
    auto font = m_textObj ? m_textObj->font() : std::nullopt;
    lblFont->setText(font ? font->fontName() : std::string());
    text_panels::showFill(
        *btnTextColor, m_textObj ? m_textObj->fillColor() : std::nullopt, m_textObj ? m_textObj->fillImage() : nullptr);
    showColor(*btnBubbleColor, m_textObj && m_textObj->bubbleColor() ? m_textObj->bubbleColor() : gfx::Color::white());
    showColor(*btnOutlineColor, m_textObj ? m_textObj->outlineColor() : std::nullopt);
    text_panels::configureValueSlider(*outlineSlider, 0, 10, m_textObj ? m_textObj->outlineWidth() : 0, true, 0.1);
    // Attached after the starting value is set, so that value cannot arrive in
    // rangeSliderDidChange as if the user had dragged the slider.
    outlineSlider->setDelegate(this);
    updateSliderGroup(true, false);
    showColor(*btnShadowColor, m_textObj ? std::optional<gfx::Color>(m_textObj->shadowColor()) : std::nullopt);
    text_panels::configureValueSlider(*shadowSlider, 0, 30, m_textObj ? m_textObj->shadowDistance() : 0, true, 0.1);
    shadowSlider->setDelegate(this);
    updateSliderGroup(false, false);
}

// Makes the colour button usable only while its width or distance is not 0, since a colour has
// nothing to show on at 0. `moveSlider` is false when the slider itself is the source of the
// value, and true after a backup item has changed the object behind it.
void LMEditBubbleTextVC::updateSliderGroup(bool outline, bool moveSlider)
{
    double value = !m_textObj ? 0 : outline ? m_textObj->outlineWidth() : m_textObj->shadowDistance();
    auto& slider = outline ? *outlineSlider : *shadowSlider;
    auto& button = outline ? *btnOutlineColor : *btnShadowColor;
    if (moveSlider)
        slider.setSelectedMaximum(value);
    text_panels::setUsable(button, value != 0);
}

void LMEditBubbleTextVC::onFontSelection()
{
    LMFontPickerVC::openFromPanel(*this, m_textObj ? m_textObj->font() : std::nullopt);
}

void LMEditBubbleTextVC::updateEditTextFontName(const std::string& name)
{
    text_panels::applyFontName(*lblFont, m_textObj.get(), name);
}

void LMEditBubbleTextVC::onTextColor()
{
    if (!m_textObj)
        return;
    // shared_from_this() yields a pointer to a base class that is unrelated to the delegate
    // interface, so the cast goes down to this class first and then across to the interface. The
    // result shares ownership with the panel.
    auto self = std::static_pointer_cast<LMEditBubbleTextVC>(shared_from_this());
    text_panels::pushFillPicker(
        *this, *m_textObj, std::static_pointer_cast<controls::LMMainCustomColorPickerDelegate>(self));
}

void LMEditBubbleTextVC::didChangeFill(
    controls::LMMainCustomColorPicker&, gfx::Color color, Ref<gfx::Image> image, std::optional<std::string> url, bool)
{
    // An image wins over the colour: when one is given, the colour is passed on as empty, so the
    // text gets one kind of fill and not both.
    text_panels::applyFill(
        *btnTextColor, m_textObj.get(), image ? std::nullopt : std::optional<gfx::Color>(color), image, url);
    markCanvasEdited();
}

void LMEditBubbleTextVC::didChangeFillImageAngle(double angle)
{
    if (!m_textObj)
        return;
    text_panels::setFillImageAngle(*m_textObj, angle);
}

void LMEditBubbleTextVC::didChangeFillImageScale(double scale)
{
    if (!m_textObj)
        return;
    text_panels::setFillImageScale(*m_textObj, scale);
}

// Mode 1 is the bubble, 2 the outline and 3 the shadow. The mode is stored before the picker opens
// because the callback captures nothing: it gets the panel back as an argument, and applyColor
// finds the target through mColorPickerMode.
void LMEditBubbleTextVC::openColorPanel(int mode)
{
    mColorPickerMode = mode;
    auto& source = mode == 1 ? *btnBubbleColor : mode == 2 ? *btnOutlineColor : *btnShadowColor;
    text_panels::pushColorPicker(*this, source.color(),
        [](ui::ViewController& panel, gfx::Color color) { static_cast<LMEditBubbleTextVC&>(panel).applyColor(color); });
}

void LMEditBubbleTextVC::applyColor(gfx::Color color)
{
    switch (mColorPickerMode) {
    case 1:
        showColor(*btnBubbleColor, color);
        if (m_textObj) {
            // The backup is taken while the object still holds its old colour, and the image is
            // updated last so that it works from the new one. Keep this order.
            m_textObj->backupBubbleColor(color);
            m_textObj->setBubbleColor(color);
            m_textObj->updateBubbleImage();
        }
        break;
    case 2:
        text_panels::applyOutlineColor(*btnOutlineColor, m_textObj.get(), color);
        break;
    case 3:
        text_panels::applyShadowColor(*btnShadowColor, m_textObj.get(), color);
        break;
    default:
        break;
    }
    markCanvasEdited();
}

void LMEditBubbleTextVC::onFlipHorizontal()
{
    if (m_textObj) {
        m_textObj->backupFlipHorizontal();
        if (m_textObj->bubbleImageView()) {
            // The mirror is applied on top of the present transform, so a second flip cancels the
            // first: x of 10 goes to -10 and back to 10. The flag is toggled in the same branch to
            // stay in step with the view. Only the bubble image is mirrored, not the text object
            // as a whole.
            m_textObj->bubbleImageView()->setTransform(m_textObj->bubbleImageView()->transform().scaled(-1, 1));
            m_textObj->setFlipHorizontal(!m_textObj->isFlipHorizontal());
        }
    }
    markCanvasEdited();
}

void LMEditBubbleTextVC::onFlipVertical()
{
    if (m_textObj) {
        m_textObj->backupFlipVertical();
        if (m_textObj->bubbleImageView()) {
            // Independent of the horizontal flip; with both on, the scale is (-1, -1), which looks
            // like a half turn.
            m_textObj->bubbleImageView()->setTransform(m_textObj->bubbleImageView()->transform().scaled(1, -1));
            m_textObj->setFlipVertical(!m_textObj->isFlipVertical());
        }
    }
    markCanvasEdited();
}

void LMEditBubbleTextVC::onEditText()
{
    if (m_textObj)
        text_panels::askToEditText(*m_textObj);
}

void LMEditBubbleTextVC::onDelete()
{
    if (m_textObj) {
        // The delegate is cleared before the removal, so the object no longer has it while it is
        // being taken off the canvas. The panel's own reference keeps the object alive beyond
        // that.
        m_textObj->setTextDelegate({});
        text_panels::removeTextFromCanvas(*m_textObj);
    }
    markCanvasEdited();
}

void LMEditBubbleTextVC::onDone()
{
    if (!m_textObj)
        return;
    m_textObj->setTextDelegate({});
    m_textObj->hideEditingHandles(true);
}

// Remembers the value before the drag for the undo record. In a drag of the outline from 2 to 5.5,
// rangeSliderDidChange writes the steps to the object as they come, and the end of the drag
// records the 2, giving one record for the whole drag.
void LMEditBubbleTextVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    beginValue = slider.selectedMaximum();
}

void LMEditBubbleTextVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    // Both sliders report to this delegate and are told apart by address. The slider is not moved
    // back from the object here, as it is the one being dragged.
    if (&slider == outlineSlider.get()) {
        if (m_textObj)
            text_panels::setOutlineWidth(*m_textObj, value);
        updateSliderGroup(true, false);
    } else if (&slider == shadowSlider.get()) {
        if (m_textObj)
            text_panels::setShadowDistance(*m_textObj, value);
        updateSliderGroup(false, false);
    }
    markCanvasEdited();
}

void LMEditBubbleTextVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (!m_textObj)
        return;
    // By now the object already has the final value, so the backup is handed the earlier one. This
    // differs from the bubble colour, whose backup is handed the new value before it is set.
    if (&slider == outlineSlider.get())
        m_textObj->backupOutlineWidth(beginValue);
    else if (&slider == shadowSlider.get())
        m_textObj->backupShadowValue(LMShadowValue::distance, beginValue);
}

// Reads the values from the object and not from the item, so it relies on the object having been
// changed already. Outline width and shadow distance also move their sliders. Types not listed,
// such as a flip, have no control here that shows their state.
void LMEditBubbleTextVC::didApplyBackupItem(LMBackupManager&, LMBackupItem& item)
{
    if (!m_textObj)
        return;
    switch (item.type) {
    case LMBackupType::frame:
    case LMBackupType::text_font: {
        auto font = m_textObj->font();
        lblFont->setText(font ? font->fontName() : std::string());
        break;
    }
    case LMBackupType::text_fill:
        text_panels::showFill(*btnTextColor, m_textObj->fillColor(), m_textObj->fillImage());
        break;
    case LMBackupType::text_outline_color:
        showColor(*btnOutlineColor, m_textObj->outlineColor());
        break;
    case LMBackupType::text_outline_width:
        updateSliderGroup(true, true);
        break;
    case LMBackupType::text_shadow_color:
        showColor(*btnShadowColor, m_textObj->shadowColor());
        break;
    case LMBackupType::text_shadow_width:
        updateSliderGroup(false, true);
        break;
    case LMBackupType::bubble_color:
        showColor(*btnBubbleColor, m_textObj->bubbleColor());
        break;
    default:
        break;
    }
}

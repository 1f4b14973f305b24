/*
 * Builds a bottom panel for the canvas background and applies its choices to the current canvas
 * straight away. loadView makes the controls; viewDidLoad then looks up the canvas and the editing
 * screen, which are held weakly and locked again in the handlers, so a tap after the canvas is
 * gone changes nothing on it. The image goes through designBackground(), while the colour is a
 * pair kept in step: the transparent flag and the background colour of imgView(). m_colourPick
 * carries the state of the background from the opening of the colour picker to the reports it
 * sends back.
 */
#include "editor/screens/LMEditCanvasVC.h"

#include <utility>

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/screens/EditMainHost.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AnalyticsEvents.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"
#include "text/TextPanelEdits.h"

namespace {

Ref<ui::Button> panelButton(const char* identifier, const char* title, gfx::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    return button;
}

} // namespace

LMEditCanvasVC::~LMEditCanvasVC()
{
    // The observer's handler captures a bare this, so it must not outlive the panel. The id is
    // empty when viewDidLoad never ran.
    if (m_backgroundObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_backgroundObserver);
}

void LMEditCanvasVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, kPanelHeight });
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    auto back = panelButton("btnBack", "‹", { 6, 4, 44, 36 });
    back->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(back);
    auto ok = panelButton("btnOK", "✓", { 340, 4, 44, 36 });
    ok->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    ok->addAction([this](ui::Control&) { clickOnOKButton(); }, ui::ControlEvent::TouchUpInside);
    auto title = ui::Label::create({ 60, 4, 270, 36 });
    title->setText("Background");
    title->setTextColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    title->setTextAlignment(text::TextAlignment::Center);
    // The title takes up the extra width between two fixed margins of 60: on a bar 500 wide it
    // runs from 60 to 440, and the OK button, held to the right edge, starts at 450.
    title->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(back);
    root->addSubview(ok);
    root->addSubview(title);

    btnAddBg = panelButton("btnAddBg", "Add Image", { 10, 60, 110, 44 });
    btnAddBg->addAction([this](ui::Control&) { onAddBackground(); }, ui::ControlEvent::TouchUpInside);
    // Takes the same frame as btnAddBg: the two share one place in the row, so one of them has to
    // be hidden whenever the other shows.
    btnDeleteBg = panelButton("btnDeleteBg", "Delete Image", { 10, 60, 110, 44 });
    btnDeleteBg->addAction([this](ui::Control&) { onDeleteBackground(); }, ui::ControlEvent::TouchUpInside);
    btnChangeSize = panelButton("btnChangeSize", "Size", { 120, 60, 70, 44 });
    btnChangeSize->addAction([this](ui::Control&) { onChangeSize(); }, ui::ControlEvent::TouchUpInside);
    viewBgColorContainer = ui::View::create({ 195, 50, 190, 70 });
    viewBgColorContainer->setAccessibilityIdentifier("viewBgColorContainer");
    btnBgColor = base::makeRef<controls::LMColorButton>(gfx::Rect { 0, 10, 44, 44 });
    btnBgColor->setAccessibilityIdentifier("btnBgColor");
    btnBgColor->addAction([this](ui::Control&) { onBackgroundColor(); }, ui::ControlEvent::TouchUpInside);
    viewBgColorContainer->addSubview(btnBgColor);
    auto transparentLabel = ui::Label::create({ 52, 0, 90, 20 });
    transparentLabel->setText("Transparent");
    transparentLabel->setFont(text::Font::systemFont(11));
    transparentLabel->setTextColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    viewBgColorContainer->addSubview(transparentLabel);
    transparentSwitch = ui::Switch::create({ 56, 22 });
    transparentSwitch->setAccessibilityIdentifier("transparentSwitch");
    transparentSwitch->addAction([this](ui::Control&) { onTransparent(); }, ui::ControlEvent::ValueChanged);
    viewBgColorContainer->addSubview(transparentSwitch);
    // Built for the phone-wide bar, the row keeps its places in proportion on a wider one.
    for (const Ref<ui::View>& view :
        std::initializer_list<Ref<ui::View>> { btnAddBg, btnDeleteBg, btnChangeSize, viewBgColorContainer }) {
        view->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
        root->addSubview(view);
    }
    setView(root);
}

void LMEditCanvasVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    setupPanel();
    // The buttons are swapped on this notification and not in onAddBackground, so a tap that
    // brings no image leaves the add button in place.
    m_backgroundObserver = base::NotificationCenter::defaultCenter().addObserver(
        shell::addCanvasBackgroundImageNotification, [this](const base::Notification&) { enableDeleteButton(); });
}

void LMEditCanvasVC::onAddBackground()
{
    if (auto canvas = mEditorView.lock())
        canvas->designBackground().pickBackgroundImage();
}

void LMEditCanvasVC::enableDeleteButton()
{
    btnDeleteBg->setHidden(false);
    btnAddBg->setHidden(true);
}

void LMEditCanvasVC::setupPanel()
{
    mEditorView = LMEditorView::current();
    mainVC = editMainHosting(*this);
    auto canvas = mEditorView.lock();
    // Without a canvas this passes false, which leaves the add button showing.
    updateBackgroundButtons(canvas && canvas->designBackground().hasBackgroundImageOnDesignMode());
    std::optional<gfx::Color> background;
    if (canvas && canvas->imgView())
        background = canvas->imgView()->backgroundColor();
    // A clear background would leave the swatch with nothing to show, so alpha 0 or no colour at
    // all becomes white. That white is also what toggleTransparent paints if the switch is then
    // turned off.
    text_panels::showColor(*btnBgColor, background && background->alpha > 0 ? *background : gfx::Color::white());
    transparentSwitch->setOn(canvas && canvas->enableTransparentBackground());
}

void LMEditCanvasVC::updateBackgroundButtons(bool hasBackgroundImage)
{
    btnDeleteBg->setHidden(!hasBackgroundImage);
    btnAddBg->setHidden(hasBackgroundImage);
}

void LMEditCanvasVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView("LMEditCanvasVC");
    auto canvas = mEditorView.lock();
    // viewDidLoad runs once, but the panel can come back from the colour picker or the size list,
    // so the image is checked again at each appearance.
    updateBackgroundButtons(canvas && canvas->designBackground().hasBackgroundImageOnDesignMode());
    if (auto main = mainVC.lock()) {
        main->updateObjectEditButtons();
        main->setActiveBackupManager(nullptr);
        main->refreshUndoRedoMenu();
    }
}

void LMEditCanvasVC::closePanel()
{
    // Passes false where finishCanvasSettings passes true. Colours already set on the canvas are
    // not put back by this method, and it goes back one panel, not to the root.
    if (auto canvas = mEditorView.lock())
        canvas->designBackground().finishCutoutCanvas(false);
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

void LMEditCanvasVC::finishCanvasSettings()
{
    if (auto canvas = mEditorView.lock()) {
        // The object editing state is reset only when the cut-out reports true; main editing is
        // made inactive below in either case.
        if (canvas->designBackground().finishCutoutCanvas(true)) {
            if (auto main = mainVC.lock())
                main->resetObjectEditState();
        }
        canvas->setMainEditingActive(false, false);
    }
    if (auto* navigation = navigationController())
        navigation->popToRootViewController(false);
}

void LMEditCanvasVC::deleteBackground()
{
    if (auto canvas = mEditorView.lock()) {
        canvas->designBackground().removeBackgroundImage(true);
        markCanvasEdited(*canvas);
    }
    // Outside the canvas check, so the buttons go back to the state without an image even when the
    // canvas is gone.
    btnDeleteBg->setHidden(true);
    btnAddBg->setHidden(false);
}

void LMEditCanvasVC::pickBackgroundColor()
{
    auto picker = controls::LMToolBaseVC::instantiate<controls::LMMainColorPicker>("LMMainColorPicker");
    if (!picker)
        return;
    // The picker's handlers hold the panel weakly, so they neither keep it alive nor reach it
    // after it is gone.
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditCanvasVC>(shared_from_this()));
    auto canvas = mEditorView.lock();
    // Transparency is noted before the picker opens, because the first colour it reports turns the
    // canvas flag off and the canvas could no longer tell how it began.
    m_colourPick = ColourPick { btnBgColor->color().value_or(gfx::Color::white()),
        canvas && canvas->enableTransparentBackground() };
    picker->configure(btnBgColor->color(), shared_from_this(), [weakSelf](gfx::Color color) {
        if (auto self = weakSelf.lock())
            self->applyBackgroundColor(color);
    });
    picker->setCancelHandler([weakSelf] {
        if (auto self = weakSelf.lock(); self && self->m_colourPick)
            self->m_colourPick->cancelling = true;
    });
    if (auto* navigation = picker->mViewController ? picker->mViewController->navigationController() : nullptr)
        navigation->pushViewController(picker, false);
}

void LMEditCanvasVC::openCanvasSizeList()
{
    // The editing screen pushes the design size list in its edit mode; its Custom cell asks for a typed size.
    if (auto canvas = mEditorView.lock()) {
        if (auto* host = canvas->host())
            host->openCanvasSizeChooser();
    }
}

// Handles both a pick and the report after a Cancel. Say the canvas was transparent with a white
// swatch: picking red paints it red and turns the switch off, then Cancel reports white, and the
// early branch shows a white swatch, turns the switch on and clears the canvas again. On an opaque
// canvas, Cancel falls through and the starting colour is applied like a pick.
void LMEditCanvasVC::applyBackgroundColor(gfx::Color color)
{
    // Reading the mark also resets it, so one Cancel covers one report and a later one counts as a
    // pick. True here implies m_colourPick has a value, which the next line relies on.
    bool cancelled = m_colourPick && std::exchange(m_colourPick->cancelling, false);
    if (cancelled && m_colourPick->transparent) {
        // Cancel on a see-through background: it stays see-through, whatever was picked before.
        text_panels::showColor(*btnBgColor, color);
        transparentSwitch->setOn(true);
        // If nothing was picked before Cancel, the canvas is still transparent and is left
        // untouched.
        if (auto canvas = mEditorView.lock(); canvas && !canvas->enableTransparentBackground()) {
            canvas->setEnableTransparentBackground(true);
            canvas->imgView()->setBackgroundColor(gfx::Color::clear());
        }
        return;
    }
    text_panels::showColor(*btnBgColor, color);
    if (auto canvas = mEditorView.lock()) {
        // The flag has to go off along with the new colour; left on, it would call a painted
        // canvas transparent.
        canvas->setEnableTransparentBackground(false);
        canvas->imgView()->setBackgroundColor(color);
        markCanvasEdited(*canvas);
    }
    if (transparentSwitch->isOn())
        transparentSwitch->setOn(false);
}

void LMEditCanvasVC::toggleTransparent()
{
    auto canvas = mEditorView.lock();
    if (!canvas)
        return;
    // The switch has already moved when this runs, so isOn() is the state the user wants.
    if (transparentSwitch->isOn()) {
        canvas->setEnableTransparentBackground(true);
        canvas->imgView()->setBackgroundColor(gfx::Color::clear());
    } else {
        canvas->setEnableTransparentBackground(false);
        // The swatch keeps its colour while the canvas is transparent, so it serves as the memory:
        // with a red swatch, switching on clears the canvas and switching off paints it red again.
        canvas->imgView()->setBackgroundColor(btnBgColor->color().value_or(gfx::Color::white()));
    }
    markCanvasEdited(*canvas);
}

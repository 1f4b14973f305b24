#include "editor/screens/LMEditMainVC.h"

#include "editor/LMEyeDropperView.h"

#include <algorithm>
#include <cmath>

#include "controls/BundleImages.h"
#include "editor/LMAnimatedContent.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDrawingToolPicker.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/LMVideoBackground.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/MaskView.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"

namespace {

// What covers the screen while the canvas is laid out at export size.
const gfx::Color kExportCoverBackground { 22 / 255.0, 23 / 255.0, 25 / 255.0, 1 };

// The frame around the canvas and the bars on it take the named colours of the appearance in force, as the
// tool panels below them do.
ui::DynamicColor frameColor()
{
    return shell::NamedColors::app_black().value_or(ui::DynamicColor::systemBackground());
}

ui::DynamicColor barTextColor()
{
    return shell::NamedColors::textWhite().value_or(ui::DynamicColor::label());
}

Ref<ui::Button> makeButton(const char* identifier, const char* title, gfx::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleColor(barTextColor());
    return button;
}

Ref<ui::Label> makeLabel(const char* text, gfx::Rect frame, double size = 15)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setTextColor(ui::DynamicColor(gfx::Color::white()));
    label->setFont(text::Font::systemFont(size));
    return label;
}

bool isEmojiEdition()
{
    return shell::rawValue(shell::AppData::shared().appTarget) == "emoji";
}

} // namespace

LMEditMainVC::LMEditMainVC() = default;

LMEditMainVC::~LMEditMainVC()
{
    if (m_backupObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_backupObserver);
    if (m_animatedContentObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_animatedContentObserver);
    // The drawing surface calls back into this screen; it goes with the screen.
    if (m_pkToolPicker) {
        if (auto canvas = m_editorView.lock())
            canvas->removeDrawingCanvas();
    }
    removeTextTools();
    m_currentCanvas.reset();
}

void LMEditMainVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::create(bounds);
    ui::DynamicBackground::set(*root, frameColor());
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    m_viewMainEdit
        = ui::View::create({ 0, kHeaderHeight, bounds.size.width, bounds.size.height - kHeaderHeight - 120 });
    m_viewMainEdit->setAccessibilityIdentifier("viewMainEdit");
    m_viewMainEdit->setClipsToBounds(true);
    root->addSubview(m_viewMainEdit);

    m_viewToolsContainer = ui::View::create({ 0, bounds.size.height - 120, bounds.size.width, 120 });
    m_viewToolsContainer->setAccessibilityIdentifier("viewToolsContainer");
    ui::DynamicBackground::set(
        *m_viewToolsContainer, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    root->addSubview(m_viewToolsContainer);

    buildHeader(*root);
    buildDropDown(*root);

    m_viewInstructionPopup = ui::View::create({ 0, 0, 220, 60 });
    m_viewInstructionPopup->setAccessibilityIdentifier("viewInstructionPopup");
    m_viewInstructionPopup->setBackgroundColor(gfx::Color { 0.02, 0.85, 0.87, 1 });
    m_viewInstructionPopup->layer().setCornerRadius(8);
    auto tip = makeLabel("Tap to add or replace the photo", { 10, 8, 170, 44 }, 13);
    tip->setNumberOfLines(2);
    m_viewInstructionPopup->addSubview(tip);
    auto close = makeButton("btnCloseInstructionPopup", "✕", { 180, 10, 36, 40 });
    close->addAction([this](ui::Control&) { hideInstructionPopup(); }, ui::ControlEvent::TouchUpInside);
    m_viewInstructionPopup->addSubview(close);
    root->addSubview(m_viewInstructionPopup);

    // The draw menu takes the header's place while free drawing is on.
    m_viewDrawMenu = ui::View::create({ 0, 0, bounds.size.width, kHeaderHeight });
    m_viewDrawMenu->setAccessibilityIdentifier("viewDrawMenu");
    ui::DynamicBackground::set(*m_viewDrawMenu, frameColor());
    m_viewDrawMenu->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    // Undo, redo and clear stay together in the middle of the bar on any width, as undo and redo do in the header.
    auto drawEdits = ui::View::create({ bounds.size.width / 2 - 95, 5, 190, 40 });
    drawEdits->setAutoresizingMask(
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
    m_btnDrawUndo = makeButton("btnDrawUndo", "Undo", { 0, 0, 60, 40 });
    m_btnDrawRedo = makeButton("btnDrawRedo", "Redo", { 65, 0, 60, 40 });
    m_btnDrawClear = makeButton("btnDrawClear", "Clear", { 130, 0, 60, 40 });
    m_btnDrawCancel = makeButton("btnDrawCancel", "Cancel", { 8, 5, 70, 40 });
    m_btnDrawDone = makeButton("btnDrawDone", "Done", { bounds.size.width - 78, 5, 70, 40 });
    m_btnDrawDone->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    m_btnDrawCancel->addAction([this](ui::Control&) { onDrawCancel(); }, ui::ControlEvent::TouchUpInside);
    // The draw menu stands in for the header, whose Back answers Escape: here Cancel does.
    m_viewDrawMenu->setEscapeButton(m_btnDrawCancel);
    m_btnDrawDone->addAction([this](ui::Control&) { onDrawDone(); }, ui::ControlEvent::TouchUpInside);
    m_btnDrawUndo->addAction([this](ui::Control&) { onDrawUndo(); }, ui::ControlEvent::TouchUpInside);
    m_btnDrawRedo->addAction([this](ui::Control&) { onDrawRedo(); }, ui::ControlEvent::TouchUpInside);
    m_btnDrawClear->addAction([this](ui::Control&) { clearDrawing(); }, ui::ControlEvent::TouchUpInside);
    m_viewDrawMenu->addSubview(m_btnDrawCancel);
    m_viewDrawMenu->addSubview(m_btnDrawDone);
    drawEdits->addSubview(m_btnDrawUndo);
    drawEdits->addSubview(m_btnDrawRedo);
    drawEdits->addSubview(m_btnDrawClear);
    m_viewDrawMenu->addSubview(drawEdits);
    root->addSubview(m_viewDrawMenu);
    setView(root);
}

void LMEditMainVC::buildHeader(ui::View& root)
{
    double width = root.bounds().size.width;
    m_viewMainHeader = ui::View::create({ 0, 0, width, kHeaderHeight });
    m_viewMainHeader->setAccessibilityIdentifier("viewMainHeader");
    ui::DynamicBackground::set(*m_viewMainHeader, frameColor());
    m_viewMainHeader->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);

    m_viewTopBar = ui::View::create({ 0, 0, width, kHeaderHeight });
    m_viewTopBar->setAccessibilityIdentifier("viewTopBar");
    m_viewTopBar->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    m_btnBack = makeButton("btnBack", "‹ Back", { 6, 5, 70, 40 });
    m_btnBack->addAction([this](ui::Control&) { goBack(false); }, ui::ControlEvent::TouchUpInside);
    // Escape goes the way Back goes, storing what Back stores; what stands in front of the screen takes it first.
    setEscapeButton(m_btnBack);
    m_btnSettings = makeButton("btnSettings", "⚙", { 80, 5, 44, 40 });
    m_btnSettings->addAction([this](ui::Control&) { onSettings(); }, ui::ControlEvent::TouchUpInside);
    m_btnPlayAnimation = makeButton("btnPlayAnimation", "▶", { width - 140, 5, 44, 40 });
    m_btnPlayAnimation->addAction([this](ui::Control&) { onPlayAnimations(); }, ui::ControlEvent::TouchUpInside);
    m_btnShare = makeButton("btnShare", "Share", { width - 86, 7, 76, 36 });
    m_btnShare->setBackgroundColor(gfx::Color { 0.02, 0.85, 0.87, 1 });
    m_btnShare->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    m_btnShare->layer().setCornerRadius(18);
    m_btnShare->addAction([this](ui::Control&) { exportAndShare(); }, ui::ControlEvent::TouchUpInside);
    // What stands at the right keeps to the right edge when the window changes its width.
    m_btnPlayAnimation->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    m_btnShare->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    for (auto& button : { m_btnBack, m_btnSettings, m_btnPlayAnimation, m_btnShare })
        m_viewTopBar->addSubview(button);
    m_viewMainHeader->addSubview(m_viewTopBar);

    m_btnEditBack = makeButton("btnEditBack", "‹", { 6, 5, 44, 40 });
    m_btnEditBack->addAction([this](ui::Control&) { finishObjectEditing(); }, ui::ControlEvent::TouchUpInside);
    // While an object is edited (the top bar hidden), Escape closes its panel as this chevron does.
    m_viewMainHeader->setEscapeButton(m_btnEditBack);
    m_btnEditDelete = makeButton("btnEditDelete", "🗑", { width - 50, 5, 44, 40 });
    m_btnEditDelete->addAction([this](ui::Control&) { deleteActiveObject(); }, ui::ControlEvent::TouchUpInside);
    m_btnEditDelete->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    m_viewMainHeader->addSubview(m_btnEditBack);
    m_viewMainHeader->addSubview(m_btnEditDelete);

    m_viewMenuUndoRedo = ui::View::create({ width / 2 - 50, 5, 100, 40 });
    m_viewMenuUndoRedo->setAccessibilityIdentifier("viewMenuUndoRedo");
    m_viewMenuUndoRedo->setAutoresizingMask(
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
    m_btnUndo = makeButton("btnUndo", "↶", { 0, 0, 50, 40 });
    m_btnUndo->addAction([this](ui::Control&) { undo(); }, ui::ControlEvent::TouchUpInside);
    m_btnRedo = makeButton("btnRedo", "↷", { 50, 0, 50, 40 });
    m_btnRedo->addAction([this](ui::Control&) { redo(); }, ui::ControlEvent::TouchUpInside);
    m_viewMenuUndoRedo->addSubview(m_btnUndo);
    m_viewMenuUndoRedo->addSubview(m_btnRedo);
    m_viewMainHeader->addSubview(m_viewMenuUndoRedo);
    root.addSubview(m_viewMainHeader);
}

void LMEditMainVC::buildDropDown(ui::View& root)
{
    // Each label is as wide as its words, and what follows it on its row starts past them: a fixed width
    // let "Automatic" run into the next radio circle.
    auto textWidth = [](ui::Label& label) { return std::ceil(label.intrinsicContentSize().width); };
    m_viewDropDownMenu = ui::View::create({ 0, kHeaderHeight, 0, 170 });
    m_viewDropDownMenu->setAccessibilityIdentifier("viewDropDownMenu");
    m_viewDropDownMenu->setBackgroundColor(gfx::Color { 0.18, 0.185, 0.2, 1 });
    m_viewDropDownMenu->layer().setCornerRadius(10);
    auto alignmentLabel = makeLabel("Alignment hints", { kDropDownPadding, 12, 0, 30 });
    auto rotationLabel = makeLabel("Rotation hints", { kDropDownPadding, 54, 0, 30 });
    double hintsWidth = 0;
    for (const auto& label : { alignmentLabel, rotationLabel }) {
        label->setFrame({ label->frame().origin, { textWidth(*label), label->frame().height() } });
        hintsWidth = std::max(hintsWidth, label->frame().maxX() + kDropDownGap + ui::Switch::kSize.width);
        m_viewDropDownMenu->addSubview(label);
    }
    m_switchAlignmentHints = ui::Switch::create();
    m_switchAlignmentHints->setAccessibilityIdentifier("switchAlignmentHints");
    m_switchAlignmentHints->addAction([this](ui::Control&) { storeHintSwitch(true); }, ui::ControlEvent::ValueChanged);
    m_viewDropDownMenu->addSubview(m_switchAlignmentHints);
    m_switchRotationHints = ui::Switch::create();
    m_switchRotationHints->setAccessibilityIdentifier("switchRotationHints");
    m_switchRotationHints->addAction([this](ui::Control&) { storeHintSwitch(false); }, ui::ControlEvent::ValueChanged);
    m_viewDropDownMenu->addSubview(m_switchRotationHints);

    m_viewAppearance = ui::View::create({ 0, 96, 0, 70 });
    m_viewAppearance->setAccessibilityIdentifier("viewAppearance");
    auto appearanceLabel = makeLabel("Appearance", { kDropDownPadding, 0, 0, 26 }, 13);
    appearanceLabel->setFrame({ kDropDownPadding, 0, textWidth(*appearanceLabel), 26 });
    m_viewAppearance->addSubview(appearanceLabel);
    struct Choice {
        const char* identifier;
        const char* buttonIdentifier;
        const char* title;
        shell::LM_INTERFACE_STYLE style;
        Ref<ui::ImageView>* radio;
    };
    Choice choices[] = {
        { "igvRadioboxAuto", "btnAutoMode", "Automatic", shell::LM_INTERFACE_STYLE::_AUTO, &m_igvRadioboxAuto },
        { "igvRadioboxLight", "btnLightMode", "Light", shell::LM_INTERFACE_STYLE::_LIGHT, &m_igvRadioboxLight },
        { "igvRadioboxDark", "btnDarkMode", "Dark", shell::LM_INTERFACE_STYLE::_DARK, &m_igvRadioboxDark },
    };
    constexpr double kRadioSide = 22;
    constexpr double kRadioToLabel = 8;
    double x = kDropDownPadding;
    for (auto& choice : choices) {
        auto radio = ui::ImageView::create(gfx::Rect { x, 34, kRadioSide, kRadioSide });
        radio->setAccessibilityIdentifier(choice.identifier);
        *choice.radio = radio;
        m_viewAppearance->addSubview(radio);
        auto label = makeLabel(choice.title, { x + kRadioSide + kRadioToLabel, 30, 0, 30 }, 12);
        label->setFrame({ label->frame().origin, { textWidth(*label), 30 } });
        m_viewAppearance->addSubview(label);
        // The whole choice takes the tap, with half the gap to the next one on either side.
        double half = kDropDownGap / 2;
        auto button = ui::Button::create(
            ui::ButtonType::Custom, { x - half, 26, label->frame().maxX() - x + kDropDownGap, 40 });
        button->setAccessibilityIdentifier(choice.buttonIdentifier);
        auto style = choice.style;
        button->addAction([this, style](ui::Control&) { onAppearance(style); }, ui::ControlEvent::TouchUpInside);
        m_viewAppearance->addSubview(button);
        x = label->frame().maxX() + kDropDownGap;
    }
    double width = std::max({ kDropDownMinimumWidth, hintsWidth + kDropDownPadding, x - kDropDownGap + kDropDownPadding,
        appearanceLabel->frame().maxX() + kDropDownPadding });
    m_viewDropDownMenu->setFrame({ 0, kHeaderHeight, width, 170 });
    m_viewAppearance->setFrame({ 0, 96, width, 70 });
    // The switches keep to the right edge, past the longest label.
    double switchX = width - kDropDownPadding - ui::Switch::kSize.width;
    m_switchAlignmentHints->setFrame({ { switchX, 12 }, ui::Switch::kSize });
    m_switchRotationHints->setFrame({ { switchX, 54 }, ui::Switch::kSize });
    m_viewDropDownMenu->addSubview(m_viewAppearance);
    // Under the header, over all else while the drop-down is open: a tap outside closes it and goes no
    // further, so the drop-down cannot stay open over a tool it would then cover.
    m_btnHideDropDown = ui::Button::create(ui::ButtonType::Custom, root.bounds());
    m_btnHideDropDown->setAccessibilityIdentifier("btnHideDropDown");
    m_btnHideDropDown->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_btnHideDropDown->addAction([this](ui::Control&) { onHideDropDown(); }, ui::ControlEvent::TouchUpInside);
    root.insertSubviewBelow(m_btnHideDropDown, *m_viewMainHeader);
    root.addSubview(m_viewDropDownMenu);
}

void LMEditMainVC::setDropDownHidden(bool hidden)
{
    m_viewDropDownMenu->setHidden(hidden);
    m_btnHideDropDown->setHidden(hidden);
}

void LMEditMainVC::layoutScreen()
{
    auto bounds = view().bounds();
    // The window has no safe-area insets on the desktop.
    auto insets = gfx::EdgeInsets {};
    double top = insets.top;
    double bottom = insets.bottom;
    m_viewMainHeader->setFrame({ 0, top, bounds.size.width, kHeaderHeight });
    m_viewDrawMenu->setFrame({ 0, top, bounds.size.width, kHeaderHeight });
    double editTop = top + kHeaderHeight;
    gfx::Rect editFrame { 0, editTop, bounds.size.width,
        std::max(0.0, bounds.size.height - bottom - m_layoutMainEditBottom - editTop) };
    if (m_viewMainEdit->frame() != editFrame)
        m_viewMainEdit->setFrame(editFrame);
    m_viewToolsContainer->setFrame({ 0, bounds.size.height - bottom - m_layoutBottomViewPortraitHeight,
        bounds.size.width, m_layoutBottomViewPortraitHeight });
    // The drop-down hangs under the gear that opens it (on a wide window its right edge would be far from it),
    // kept inside the window.
    auto gear = m_btnSettings->convertRectToView(m_btnSettings->bounds(), &view());
    auto menu = m_viewDropDownMenu->frame();
    double menuX = std::clamp(
        gear.minX(), kDropDownPadding, std::max(kDropDownPadding, bounds.size.width - menu.width() - kDropDownPadding));
    m_viewDropDownMenu->setFrame({ menuX, top + kHeaderHeight, menu.width(), menu.height() });
    if (m_navBottomTool)
        m_navBottomTool->view().setFrame(m_viewToolsContainer->bounds());
}

void LMEditMainVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    shell::logScreenView("LMEditMainVC");
    m_activeBackupManager = nullptr;
    m_backupObserver = base::NotificationCenter::defaultCenter().addObserver(
        LMDidUpdateBackupForUndoRedoNotification, [this](const base::Notification& notification) {
            updateUndoRedoMenu(notification);
            layoutInstructionPopup();
        });
    m_animatedContentObserver = base::NotificationCenter::defaultCenter().addObserver(
        LMDidChangeAnimatedContentNotification, [this](const base::Notification&) { refreshPlayButton(); });

    m_viewDrawMenu->setHidden(true);
    m_viewTopBar->setHidden(false);
    m_btnEditBack->setHidden(true);
    m_btnEditDelete->setHidden(true);
    m_viewInstructionPopup->setHidden(true);
    m_activeImageEditMode = LM_ImageEdit_Mode::_NONE;
    m_activeEditObject = nullptr;
    m_viewMenuUndoRedo->setHidden(true);

    // The stored project's document is read once for the clip's kind, the mode and the canvas's opening below.
    std::optional<LMCanvasDocument::StoredDocumentKept> keptDocument;
    if (canvasInputs.localProjectId && !canvasInputs.localProjectId->empty())
        keptDocument.emplace(*canvasInputs.localProjectId);
    // A stored project is opened by its id alone: a clip under it makes this a video screen as the clip did when
    // it was first opened, with room for its play button.
    if (canvasInputs.localProjectId && !canvasInputs.localProjectId->empty())
        canvasInputs.editSourceType = LMCanvasDocument::storedProjectSourceType(*canvasInputs.localProjectId);
    if (canvasInputs.editSourceType == shell::LM_EDIT_SOURCE_TYPE::_VIDEO)
        m_bottomMainHeight = kDefaultToolAreaHeight;
    m_layoutMainEditBottom = m_bottomMainHeight;
    m_layoutBottomViewPortraitHeight = m_bottomMainHeight;
    layoutScreen();

    // The window has no safe-area insets on the desktop.
    auto insets = gfx::EdgeInsets {};
    auto screen = ui::Screen::main().bounds();
    if (isEmojiEdition())
        canvasInputs.isEmojiEditMode = true;

    auto canvas = LMEditorView::loadFromNib(m_viewMainEdit->bounds());
    canvas->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    canvas->setFrame(m_viewMainEdit->bounds());
    auto self = shared_from_this();
    LMCanvasInputs inputs = canvasInputs;
    inputs.mEditMainVC = std::shared_ptr<LMEditorHost>(self, static_cast<LMEditorHost*>(this));
    // The room the screen leaves between its header and its bottom area: a canvas fitted to more is cut off.
    inputs.maxEditorSize = gfx::Size { screen.size.width,
        screen.size.height - (insets.bottom + (insets.top + (m_bottomMainHeight + kHeaderHeight))) };
    canvas->setInputs(std::move(inputs));
    canvas->document().setCanvasBackgroundImageUrl(canvasBackgroundImageUrl);
    setAnchorPointKeepingPosition(*canvas, { 0.5, 0 });
    m_viewMainEdit->insertSubview(canvas, 0);
    m_editorView = canvas;
    m_currentCanvas = LMEditorView::installCurrent(canvas);
    m_currentPanelCanvas
        = controls::LMCurrentCanvas::installCurrent(std::shared_ptr<controls::LMCurrentCanvas>(self, this));
    installTextTools();

    // The bottom tool area: a navigation controller whose root is the tool grid.
    auto grid = base::makeRef<LMEditSubMenuMainVC>();
    m_navBottomTool = base::makeRef<ui::NavigationController>(grid);
    m_navBottomTool->setNavigationBarHidden(true);
    addChild(m_navBottomTool);
    m_navBottomTool->view().setFrame(m_viewToolsContainer->bounds());
    m_navBottomTool->view().setAutoresizingMask(
        ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_viewToolsContainer->addSubview(m_navBottomTool->viewRef());
    m_navBottomTool->didMoveToParent(this);

    canvas->setupEditor();
    // A design of many objects is read a share at a time under the HUD: its Cancel leaves as Back would, without the
    // half-read design ever being saved over the project.
    if (canvas->document().isOpening()) {
        auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
        LMProgressHUD::offerCancel([weakSelf] {
            if (auto self = weakSelf.lock())
                self->cancelOpening();
        });
    }
    // The grid was made before the set-up decided the canvas's mode and whether it is a video.
    grid->canvasDidSetUp();
    // A blank design opens on the canvas panel, pushed before the grid ever came on screen: the grid's
    // leaving would have hidden the top bar, so it is hidden here.
    if (m_navBottomTool->viewControllers().size() > 1)
        m_viewTopBar->setHidden(true);
    refreshPlayButton();
    canvasInputs.isEmojiEditMode = canvas->inputs().isEmojiEditMode;
    setupSettingsMenu();
}

void LMEditMainVC::viewWillAppear(bool animated)
{
    LMPhotoEditBaseVC::viewWillAppear(animated);
    view().layoutIfNeeded();
    if (auto canvas = m_editorView.lock())
        canvas->videoBackground().setOnScreen(true);
    if (m_isUpdatedBottomHeight)
        resetEditorPosition(true);
}

void LMEditMainVC::viewDidAppear(bool animated)
{
    LMPhotoEditBaseVC::viewDidAppear(animated);
    if (auto canvas = m_editorView.lock())
        canvas->applyOrientationScale();
    // The screen is left through Back (or the window's close), which stores the canvas; an edge swipe would drop it.
    auto* navigation = navigationController();
    if (auto* swipe = navigation ? navigation->interactivePopGestureRecognizer() : nullptr) {
        if (!m_edgeSwipe.lock()) {
            m_edgeSwipe = swipe->weak_from_this();
            m_edgeSwipeWasEnabled = swipe->isEnabled();
        }
        swipe->setEnabled(false);
    }
}

void LMEditMainVC::viewWillDisappear(bool animated)
{
    LMPhotoEditBaseVC::viewWillDisappear(animated);
    if (auto canvas = m_editorView.lock())
        canvas->videoBackground().setOnScreen(false);
    if (auto swipe = m_edgeSwipe.lock())
        swipe->setEnabled(m_edgeSwipeWasEnabled);
    m_edgeSwipe.reset();
}

void LMEditMainVC::viewDidLayoutSubviews()
{
    LMPhotoEditBaseVC::viewDidLayoutSubviews();
    layoutScreen();
    layoutInstructionPopup();
    // The docked palette follows the screen's size; a change of what it covers fits the canvas again.
    if (m_pkToolPicker && m_pkToolPicker->isVisible())
        m_pkToolPicker->setVisible(true, view());
}

// Settings drop-down.

void LMEditMainVC::setupSettingsMenu()
{
    auto& appData = shell::AppData::shared();
    setDropDownHidden(true);
    if (canvasInputs.isEmojiEditMode) {
        m_switchAlignmentHints->setOn(false);
        m_switchRotationHints->setOn(false);
    } else {
        m_switchAlignmentHints->setOn(appData.isEnableAlignmentHints());
        m_switchRotationHints->setOn(appData.isEnableRotationHints());
    }
    if (isEmojiEdition()) {
        m_viewAppearance->setHidden(true);
    } else {
        m_viewAppearance->setHidden(false);
        refreshAppearanceRadios();
    }
}

void LMEditMainVC::onSettings()
{
    setDropDownHidden(!m_viewDropDownMenu->isHidden());
}

void LMEditMainVC::onHideDropDown()
{
    setDropDownHidden(true);
}

void LMEditMainVC::storeHintSwitch(bool alignment)
{
    auto& appData = shell::AppData::shared();
    bool on = alignment ? m_switchAlignmentHints->isOn() : m_switchRotationHints->isOn();
    if (alignment)
        appData.setEnableAlignmentHints(on);
    else
        appData.setEnableRotationHints(on);
    if (auto defaults = appData.userDefaults ? appData.userDefaults : base::UserDefaults::standard()) {
        defaults->set(alignment ? "AppIsAlignmentHints" : "AppIsRotationHints", on);
        (void)defaults->synchronize();
    }
}

void LMEditMainVC::onAppearance(shell::LM_INTERFACE_STYLE style)
{
    if (shell::AppData::shared().setInterfaceStyle(style))
        refreshAppearanceRadios();
}

void LMEditMainVC::refreshAppearanceRadios()
{
    auto off = controls::bundledImage("radiobox", 22);
    auto on = controls::bundledImage("radiobox_selected", 22);
    m_igvRadioboxAuto->setImage(off);
    m_igvRadioboxLight->setImage(off);
    m_igvRadioboxDark->setImage(off);
    switch (shell::AppData::shared().interfaceStyle()) {
    case shell::LM_INTERFACE_STYLE::_AUTO:
        m_igvRadioboxAuto->setImage(on);
        break;
    case shell::LM_INTERFACE_STYLE::_LIGHT:
        m_igvRadioboxLight->setImage(on);
        break;
    default:
        m_igvRadioboxDark->setImage(on);
        break;
    }
}

bool LMEditMainVC::isAlignmentHintsOn() const
{
    return m_switchAlignmentHints && m_switchAlignmentHints->isOn();
}

bool LMEditMainVC::isRotationHintsOn() const
{
    return m_switchRotationHints && m_switchRotationHints->isOn();
}

// Back, close and share.

void LMEditMainVC::goBack(bool closeWhenUnedited)
{
    keepDrawingUnderWay();
    auto canvas = m_editorView.lock();
    if (canvas && canvas->document().hasEdits()) {
        if (!shell::AppData::shared().enableExportProject) {
            confirmGoBack();
            return;
        }
        auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
        canvas->document().saveProject([weakSelf](bool saved, bool goOn, const std::optional<std::string>& message) {
            LMProgressHUD::dismiss();
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!saved && !goOn) {
                // The edits are not stored: the user decides whether to leave without them.
                self->showSaveFailedAlert(message.value_or(LMCanvasDocument::kSaveFailedMessage));
                return;
            }
            if (goOn)
                self->closeEditor(true);
        });
        return;
    }
    if (closeWhenUnedited) {
        closeEditor(true);
        return;
    }
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMEditMainVC::showSaveFailedAlert(const std::string& message)
{
    auto alert = ui::AlertController::create(std::string(), message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    alert->addAction(ui::AlertAction::create(
        kLeaveWithoutSavingTitle, ui::AlertActionStyle::Destructive, [weakSelf](ui::AlertAction&) {
            if (auto self = weakSelf.lock())
                self->closeEditor(true);
        }));
    present(alert, true);
}

void LMEditMainVC::confirmGoBack()
{
    auto alert = ui::AlertController::create(std::string(), std::string(kConfirmBackMessage));
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Default));
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    alert->addAction(ui::AlertAction::create("Yes", ui::AlertActionStyle::Default, [weakSelf](ui::AlertAction&) {
        if (auto self = weakSelf.lock())
            self->closeEditor(true);
    }));
    present(alert, true);
}

void LMEditMainVC::closeEditor(bool animated)
{
    base::NotificationCenter::defaultCenter().post(shell::scrollToTopNotification);
    auto* navigation = navigationController();
    if (!navigation)
        return;
    if (navigation->presentingViewController())
        navigation->dismiss(animated);
    else
        navigation->popToRootViewController(animated);
}

void LMEditMainVC::exportAndShare()
{
    setDropDownHidden(true);
    auto canvas = m_editorView.lock();
    if (!canvas)
        return;
    if (canvas->inputs().mEditMode == shell::LM_MODE::_COLLAGE) {
        if (auto* collage = dynamic_cast<CollageView*>(canvas->collage().collageView().get())) {
            auto& cells = collage->arrayMaskViews();
            if (std::any_of(cells.begin(), cells.end(), [](const Ref<MaskView>& cell) { return !cell->image(); })) {
                canvas->exporter().showExportError(std::string(kFillAllSlotsMessage));
                return;
            }
        }
    }
    // The canvas is still while it is saved and drawn; the export starts them again when it is done.
    canvas->objects().stopAnimations();
    auto weakCanvas = m_editorView;
    // A project that could not be written does not stop the picture from being shared: the export goes on,
    // and leaving the editor (back) is where the failed save is put to the user.
    // The picture is drawn while the save's thumbnail still encodes on other threads.
    canvas->document().saveProject(
        [weakCanvas](bool saved, bool goOn, const std::optional<std::string>& message) {
            if (!goOn)
                base::log("LMEditMainVC: sharing without a saved project: ", message.value_or(std::string()));
            if (auto canvas = weakCanvas.lock())
                canvas->exporter().completeSaveForExport(saved, true, message);
        },
        [weakCanvas] {
            if (auto canvas = weakCanvas.lock())
                canvas->exporter().renderAhead();
        });
}

void LMEditMainVC::didFinishExport(const LMEditorResult& result)
{
    auto save = LMPhotoEditBaseVC::instantiate<LMSaveVC>();
    save->showEditorResult(result);
    save->setMainEditor(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    save->setModalPresentationStyle(ui::ModalPresentationStyle::Automatic);
    // The sheet leaves this screen in place without telling it: the clip is paused under it and plays again
    // (in playing mode) once it is gone, unless the editor was closed on the way.
    if (auto canvas = m_editorView.lock())
        canvas->videoBackground().setOnScreen(false);
    save->setDismissalHandler([weakSelf = base::weakSelf(this)] {
        auto self = weakSelf.lock();
        auto canvas = self ? self->m_editorView.lock() : nullptr;
        if (canvas && self->appearanceState() == ui::AppearanceState::Appeared)
            canvas->videoBackground().setOnScreen(true);
    });
    present(save, true);
}

void LMEditMainVC::didFinishExport(const std::shared_ptr<LMEditorResult>& result)
{
    if (result)
        didFinishExport(*result);
}

void LMEditMainVC::showExportCover()
{
    auto cover = ui::View::create(view().frame());
    cover->setBackgroundColor(kExportCoverBackground);
    cover->setTag(kExportCoverTag);
    view().addSubview(cover);
}

void LMEditMainVC::removeExportCover()
{
    for (auto* cover = view().viewWithTag(kExportCoverTag); cover && cover != &view();
         cover = view().viewWithTag(kExportCoverTag))
        cover->removeFromSuperview();
}

void LMEditMainVC::presentExportErrorAlert(const std::string& message)
{
    auto alert = ui::AlertController::create(message, std::nullopt);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    present(alert, true);
}

void LMEditMainVC::refreshPlayButton()
{
    auto canvas = m_editorView.lock();
    m_btnPlayAnimation->setHidden(!canvas || !canvas->objects().hasAnimatedObjects());
}

void LMEditMainVC::onPlayAnimations()
{
    if (auto canvas = m_editorView.lock())
        canvas->objects().playAnimations();
}

void LMEditMainVC::showOpenFailedAlert(const std::string& message)
{
    auto alert = ui::AlertController::create(std::string(), message);
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default, [weakSelf](ui::AlertAction&) {
        if (auto self = weakSelf.lock())
            self->closeEditor(true);
    }));
    present(alert, true);
}

void LMEditMainVC::showObjectRefusedAlert(const std::string& message)
{
    auto alert = ui::AlertController::create(std::string(), message);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default, {}));
    present(alert, true);
}

void LMEditMainVC::startEyeDropper(gfx::Color startingColor, WeakRef<controls::LMEyeDropperViewDelegate> delegate)
{
    auto canvas = m_editorView.lock();
    if (!canvas)
        return;
    if (auto* eyeDropper = dynamic_cast<LMEyeDropperView*>(canvas->viewMainImageContainer().get()))
        eyeDropper->start(canvas->imgView(), startingColor, std::move(delegate));
}

void LMEditMainVC::stopEyeDropper()
{
    if (auto canvas = m_editorView.lock()) {
        if (auto* eyeDropper = dynamic_cast<LMEyeDropperView*>(canvas->viewMainImageContainer().get()))
            eyeDropper->stop();
    }
}

void LMEditMainVC::panelNotAvailable(std::string_view panel)
{
    base::log("LMEditMainVC: the ", panel, " is not registered; nothing was opened");
}

/*
 * Manages what surrounds the canvas during editing: the tool area's height, the canvas's place
 * above a panel, the stack of tool panels, and the screens that bring in pictures, clips, stickers
 * and sizes. A pick travels as a request with a receiver, and the chooser or the platform's picker
 * leads the result to that receiver, which puts it on the canvas. The canvas is held weakly, so a
 * late pick is dropped once it has gone. The active edit mode and object are shared by the buttons
 * and the deletion, and cleared when editing finishes.
 */
#include "editor/LMCanvasEdits.h"
#include "editor/LMDesignBackground.h"
#include "editor/screens/LMEditMainVC.h"

#include <cmath>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"
#include "editor/LMEffectView.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMObjectView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "editor/screens/LMGIFObjectEditVC.h"
#include "editor/screens/LMImageWizardVC.h"
#include "editor/screens/LMObjectEditorPanel.h"
#include "editor/screens/LMObjectUnlockVC.h"
#include "editor/screens/LMPhotoPickDelegate.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/CutoutInputs.h"
#include "shell/LMCanvasSizeChooser.h"
#include "shell/NotificationNames.h"

namespace {

// Pops the navigation back to just before the first panel that `matches`; nothing when that panel is the
// root or there is none.
template<typename Match> void popBeforeFirst(ui::NavigationController* navigation, Match matches)
{
    if (!navigation)
        return;
    auto stack = navigation->viewControllers();
    for (size_t i = 0; i < stack.size(); ++i) {
        if (!matches(*stack[i]))
            continue;
        // Popping to the panel below takes the match and everything above it away: in a stack of
        // root, editor and colour list with the editor matching at 1, only the root stays. A match
        // at 0 has nothing below it.
        if (i > 0)
            navigation->popToViewController(*stack[i - 1], false);
        return;
    }
}

// The canvas as the receiver of a pick: a design background or a new image object (its add-background flag
// tells which), and a GIF object when it takes GIFs.
class CanvasPhotoReceiver final : public LMPhotoPickReceiver {
public:
    // Whether GIFs are taken is settled when the pick is asked for and does not change while the
    // picker is open.
    CanvasPhotoReceiver(WeakRef<LMEditorView> canvas, bool takesGIF)
        : m_canvas(std::move(canvas))
        , m_takesGIF(takesGIF)
    {
    }
    void didChooseImage(const Ref<gfx::Image>& picture, const std::optional<std::string>& url) override
    {
        if (auto canvas = m_canvas.lock())
            canvas->applyPickedPhoto(picture, url);
    }
    bool takesGIF() const override { return m_takesGIF; }
    void didChooseGIF(const std::string& data, const std::optional<std::string>& url) override
    {
        if (auto canvas = m_canvas.lock()) {
            canvas->objects().addGIFObject(data, url, false);
            markCanvasEdited(*canvas);
        }
    }

private:
    WeakRef<LMEditorView> m_canvas;
    bool m_takesGIF;
};

// A still goes through the image wizard (crop or cut-out) before it reaches the receiver; the rest goes
// straight on.
class WizardFirstReceiver final : public LMPhotoPickReceiver {
public:
    WizardFirstReceiver(WeakRef<ui::ViewController> screen, std::shared_ptr<LMPhotoPickReceiver> receiver)
        : m_screen(std::move(screen))
        , m_receiver(std::move(receiver))
    {
    }
    void didChooseImage(const Ref<gfx::Image>& picture, const std::optional<std::string>& url) override
    {
        auto self = m_screen.lock();
        if (!self)
            return;
        // Everything is captured by value, since this may run from a dismissal handler long after
        // didChooseImage has returned. The receiver is shared so that it lasts until the wizard
        // gives its result.
        auto showWizard = [weakSelf = m_screen, picture, url, receiver = m_receiver] {
            if (auto self = weakSelf.lock())
                presentImageWizardForPick(*self, picture, url,
                    [receiver](const Ref<gfx::Image>& result, const std::optional<std::string>& resultUrl) {
                        receiver->didChooseImage(result, resultUrl);
                    });
        };
        // The picker is still leaving (from whichever screen presented it); the wizard follows once it is gone.
        ui::ViewController* context = self.get();
        // The picker may have been presented by an ancestor, so the search climbs until it finds a
        // screen that presents something or reaches the top.
        while (context->parent() && !context->presentedViewController())
            context = context->parent();
        if (auto* leaving = context->presentedViewController())
            leaving->setDismissalHandler(showWizard);
        else
            showWizard();
    }
    // The wrapped receiver answers these questions itself, so the picker sets up and delivers just
    // as it would without the wizard.
    bool takesGIF() const override { return m_receiver->takesGIF(); }
    void didChooseGIF(const std::string& data, const std::optional<std::string>& url) override
    {
        m_receiver->didChooseGIF(data, url);
    }
    bool takesImages() const override { return m_receiver->takesImages(); }
    void didChooseImages(const std::vector<Ref<gfx::Image>>& pictures) override
    {
        m_receiver->didChooseImages(pictures);
    }

private:
    WeakRef<ui::ViewController> m_screen;
    std::shared_ptr<LMPhotoPickReceiver> m_receiver;
};

} // namespace

// The layout is forced at once rather than left for the next pass, so that a call inside an
// animation block, as in resetEditorPosition, animates the change.
void LMEditMainVC::setToolAreaHeight(double height)
{
    m_layoutBottomViewPortraitHeight = height;
    layoutScreen();
    view().layoutIfNeeded();
}

void LMEditMainVC::setDefaultToolAreaHeight()
{
    setToolAreaHeight(kDefaultToolAreaHeight);
}

void LMEditMainVC::setTallToolAreaHeight()
{
    setToolAreaHeight(kTallToolAreaHeight);
}

void LMEditMainVC::restoreToolAreaHeight()
{
    setToolAreaHeight(m_bottomMainHeight);
}

// Moves the canvas, and shrinks it if need be, to fit between the top bar and a panel of the given
// height. The canvas's transform alone changes; resetEditorPosition undoes it.
void LMEditMainVC::fitEditorAbovePanel(bool animated, double panelHeight)
{
    auto canvas = m_editorView.lock();
    if (!canvas || !canvas->viewMainImageContainer())
        return;
    double h = canvas->viewMainImageContainer()->bounds().size.height;
    // A canvas not yet laid out has no height, and the scale below divides by it.
    if (h == 0)
        return;
    m_isUpdatedBottomHeight = true;
    double screenHeight = view().bounds().size.height;
    // The window has no safe-area insets on the desktop.
    auto insets = gfx::EdgeInsets {};
    // For example, a screen of 800 with a top bar of 50 and a panel of 350 leaves a room of 400.
    double room = screenHeight - insets.top - insets.bottom - m_viewTopBar->bounds().size.height - panelHeight;
    double editHeight = m_viewMainEdit->bounds().size.height;
    // A canvas lower than the room keeps its size and moves up by half of what the edit area
    // exceeds the room: 75 for an area of 550 and a room of 400. An area smaller than the room
    // gives 0, never a move down.
    if (h < room) {
        canvas->setTransform(gfx::AffineTransform::makeTranslation(0, -std::max(0.0, (editHeight - room) / 2)));
        return;
    }
    // With a canvas of 500 and a room of 400 the scale is 0.8; an edit area of 550 then takes 440,
    // and the canvas moves up by (440 - 400) / 2 = 20.
    double s = room / h;
    // The move is in the screen's points: the scaled canvas is shifted by it.
    auto transform = gfx::AffineTransform::makeScale(s, s).concatenating(
        gfx::AffineTransform::makeTranslation(0, -(s * editHeight - room) / 2));
    if (animated)
        ui::View::animate(0.3, [canvas, transform] { canvas->setTransform(transform); });
    else
        canvas->setTransform(transform);
}

// The animated flag governs the canvas's transform only; the tool area goes back to its height
// with an animation either way, even when the canvas is gone.
void LMEditMainVC::resetEditorPosition(bool animated)
{
    m_isUpdatedBottomHeight = false;
    if (auto canvas = m_editorView.lock()) {
        if (animated)
            ui::View::animate(0.3, [canvas] { canvas->setTransform(gfx::AffineTransform::identity()); });
        else
            canvas->setTransform(gfx::AffineTransform::identity());
    }
    ui::View::animate(0.3, [this] { restoreToolAreaHeight(); });
}

void LMEditMainVC::updateObjectEditButtons()
{
    m_btnEditBack->setHidden(false);
    // This leans on the order of the enum: modes from _DESIGN_BG onwards can delete without an
    // active object, earlier ones need one. Moving a mode across that point changes when the
    // button shows.
    bool nothingToDelete = static_cast<int>(m_activeImageEditMode) < static_cast<int>(LM_ImageEdit_Mode::_DESIGN_BG)
        && !m_activeEditObject;
    m_btnEditDelete->setHidden(nothingToDelete);
}

// Ends the editing of an object: handles are hidden, the shared state and its panels cleared, the
// collage cell deselected, and lastly one more tool panel is taken off.
void LMEditMainVC::finishObjectEditing()
{
    if (auto canvas = m_editorView.lock()) {
        for (auto& view : canvas->objects().arrayObjects()) {
            if (auto object = std::dynamic_pointer_cast<LMObjectView>(view))
                object->hideEditingHandles(true);
        }
        resetObjectEditState();
        canvas->setMainEditingActive(false, false);
        // The collage view is checked first, so deselectCell is asked only when there is a
        // collage; the notification goes out only if it returns true.
        if (canvas->collage().collageView()
            && LMDocumentRegistry::shared().stageRecords().collage()->deselectCell(*canvas))
            base::NotificationCenter::defaultCenter().post(shell::changeSelectedMaskInCollageNotification);
        hideInstructionPopup();
    }
    // The object editors have already been popped by resetObjectEditState when the canvas is
    // there; this takes off one panel that still lies above the root, and the root itself stays.
    if (m_navBottomTool && m_navBottomTool->viewControllers().size() > 1)
        m_navBottomTool->popViewController(false);
}

void LMEditMainVC::resetObjectEditState()
{
    m_btnEditBack->setHidden(true);
    m_btnEditDelete->setHidden(true);
    // Mode and object are cleared before the panels are popped, so code that runs as a panel
    // leaves finds nothing active.
    m_activeImageEditMode = LM_ImageEdit_Mode::_NONE;
    m_activeEditObject = nullptr;
    closeObjectEditors();
}

// What is deleted depends on the active mode: the object itself, the design background's image, or
// the picture inside an effect view.
void LMEditMainVC::deleteActiveObject()
{
    auto canvas = m_editorView.lock();
    switch (m_activeImageEditMode) {
    case LM_ImageEdit_Mode::_NONE:
    case LM_ImageEdit_Mode::_STICKER:
        if (m_activeEditObject)
            m_activeEditObject->deleteFromCanvas();
        break;
    case LM_ImageEdit_Mode::_PHOTO:
        break;
    case LM_ImageEdit_Mode::_DESIGN_BG:
        if (canvas) {
            // With its image gone the background is back to the canvas settings, so their panel is
            // brought up; pushToolPanel skips it if it is already on top.
            canvas->designBackground().removeBackgroundImage(true);
            pushToolPanel({ LMToolPanelRequest::Kind::CanvasSettings, LM_ImageEdit_Mode::_NONE, nullptr });
        }
        break;
    case LM_ImageEdit_Mode::_HOTSPOT:
    case LM_ImageEdit_Mode::_COLLAGE_MASK:
        // The cast gives null both for no active object and for one that is not an effect view,
        // and then nothing is deleted.
        if (auto effect = std::dynamic_pointer_cast<LMEffectView>(m_activeEditObject))
            effect->deleteImage();
        break;
    }
    if (canvas)
        markCanvasEdited(*canvas);
}

void LMEditMainVC::closeObjectEditors()
{
    popBeforeFirst(m_navBottomTool.get(), [](ui::ViewController& panel) { return isObjectEditorPanel(panel); });
}

void LMEditMainVC::closeCanvasPanel()
{
    popBeforeFirst(m_navBottomTool.get(),
        [](ui::ViewController& panel) { return dynamic_cast<LMCanvasSettingsPanel*>(&panel) != nullptr; });
}

// Makes the panel a request names, hands it its object and pushes it without animation. A panel
// that cannot be made, or a required object that is missing, leaves the stack as it was.
void LMEditMainVC::pushToolPanel(const LMToolPanelRequest& request)
{
    if (!m_navBottomTool)
        return;
    switch (request.kind) {
    case LMToolPanelRequest::Kind::ObjectUnlock: {
        auto panel = controls::LMToolBaseVC::instantiate<LMObjectUnlockVC>(LMObjectUnlockVC::kClassName);
        if (!panel || !request.editObject)
            return;
        // The request carries a plain pointer, so a shared reference is taken from the object
        // itself. The static cast is unchecked: the object must really be an LMObjectView.
        panel->editObject = std::static_pointer_cast<LMObjectView>(request.editObject->shared_from_this());
        m_navBottomTool->pushViewController(panel, false);
        return;
    }
    case LMToolPanelRequest::Kind::CanvasSettings: {
        // Not twice on top of each other.
        if (dynamic_cast<LMCanvasSettingsPanel*>(m_navBottomTool->topViewController()))
            return;
        auto panel = controls::LMToolBaseVC::instantiate<LMEditCanvasVC>(LMEditCanvasVC::kClassName);
        if (panel)
            m_navBottomTool->pushViewController(panel, false);
        return;
    }
    case LMToolPanelRequest::Kind::ImageEdit: {
        auto panel = controls::LMToolBaseVC::instantiate<LMImageEditVC>(LMImageEditVC::kClassName);
        if (!panel)
            return;
        // Mode and object are set before the push, so the panel has them by the time it is shown.
        // The object may be absent here, unlike for unlocking.
        panel->editMode = request.editMode;
        if (request.editObject)
            panel->editObject = std::static_pointer_cast<LMObjectView>(request.editObject->shared_from_this());
        m_navBottomTool->pushViewController(panel, false);
        return;
    }
    case LMToolPanelRequest::Kind::GifObjectEdit: {
        // A dynamic cast of null gives null, so one test below covers both a missing object and
        // one that is not a GIF.
        auto* gif = dynamic_cast<LMGIFObjectView*>(request.editObject);
        auto panel = controls::LMToolBaseVC::instantiate<LMGIFObjectEditVC>(LMGIFObjectEditVC::kClassName);
        if (!panel || !gif)
            return;
        panel->setGifObject(std::static_pointer_cast<LMGIFObjectView>(gif->shared_from_this()));
        m_navBottomTool->pushViewController(panel, false);
        return;
    }
    case LMToolPanelRequest::Kind::TextEdit:
        pushTextPanel(request.editObject);
        return;
    }
}

LMPhotoPickRequest LMEditMainVC::canvasPickRequest(bool isEnableCropCutout) const
{
    // The canvas itself waits: its add-background flag tells the design background from a new image object.
    LMPhotoPickRequest request;
    request.isEnableCropCutout = isEnableCropCutout;
    // A GIF becomes a GIF object; a background is a still, so it takes the GIF's first frame instead.
    auto canvas = m_editorView.lock();
    // The add-background flag is read here, when the pick is asked for; a canvas that has gone
    // counts as taking no GIF.
    request.receiver = std::make_shared<CanvasPhotoReceiver>(
        m_editorView, canvas && !canvas->designBackground().addBackgroundMode());
    return request;
}

void LMEditMainVC::presentPhotoPicker(bool isEnableCropCutout)
{
    presentPhotoPickerFor(canvasPickRequest(isEnableCropCutout));
}

// Returns false when nothing was shown: the trim screen cannot be made or takes no inputs, or the
// screen it would go over is already presenting one that is leaving.
bool LMEditMainVC::presentTrimForVideo(const std::filesystem::path& file)
{
    auto storyboard = ui::Storyboard::named("SelectPhoto");
    auto trim = storyboard ? storyboard->instantiateViewController("LMVideoTrimVC") : nullptr;
    // A missing storyboard, a missing screen and a screen without this interface all end as null
    // here, so one check is enough.
    auto* receiver = dynamic_cast<shell::LMVideoTrimInputReceiver*>(trim.get());
    if (!receiver)
        return false;
    // The trimmed clip reaches the canvas as a clip of the library does: made a GIF object.
    auto delegate = base::makeRef<LMPhotoPickDelegate>(canvasPickRequest(false));
    receiver->applyVideoTrimInputs({ base::Url::fileUrl(file), delegate });
    // Whatever is presented over this screen stays; the trim screen goes on top of it.
    ui::ViewController* presenter = &outermostAncestor();
    // Climbs to the topmost presented screen but stops below one that is being dismissed, since
    // that would take the trim screen away with it.
    while (presenter->presentedViewController() && !presenter->presentedViewController()->isBeingDismissed())
        presenter = presenter->presentedViewController();
    if (presenter->presentedViewController())
        return false;
    // The delegate is stored only now that the screen will be presented, so a failed try leaves
    // the one from an earlier pick in place.
    m_photoPickDelegate = delegate;
    presenter->present(trim, true);
    return true;
}

void LMEditMainVC::presentCutoutFlow()
{
    // The intro leads to the photo chooser, whose pick reaches the canvas as the Images tool's does.
    LMPhotoPickRequest request;
    request.isEnableCropCutout = true;
    // GIFs are declined here, so the pick arrives as a still picture that can be cut out.
    request.receiver = std::make_shared<CanvasPhotoReceiver>(m_editorView, false);
    auto delegate = base::makeRef<LMPhotoPickDelegate>(std::move(request));
    shell::LMCutoutFlowInputs inputs;
    inputs.selectPhotoDelegate = delegate;
    auto flow = shell::makeCutoutFlow("LMEditorView.openCutoutTool", inputs);
    if (!flow)
        return;
    m_photoPickDelegate = delegate;
    present(flow, true);
}

// Tries the app's own chooser first and falls back to the platform's picker, adding the wizard
// step only there, so that a pick does not pass through it twice.
void LMEditMainVC::presentPhotoPickerFor(LMPhotoPickRequest request)
{
    // The chooser runs the image wizard itself when the pick asks for crop or cut-out.
    auto delegate = base::makeRef<LMPhotoPickDelegate>(request);
    if (auto chooser = LMPhotoPickDelegate::makeChooser(delegate)) {
        m_photoPickDelegate = delegate;
        present(chooser, true);
        return;
    }
    // Without it, a pick that asks for crop or cut-out goes through the wizard before it reaches its receiver.
    if (request.isEnableCropCutout && request.receiver)
        request.receiver = std::make_shared<WizardFirstReceiver>(weak_from_this(), std::move(request.receiver));
    // Without the chooser the platform's picker stands in.
    photos::PhotoPickerConfiguration configuration;
    configuration.filter = photos::PhotoPickerFilter::Images;
    // Several pictures may be chosen only if the receiver takes a list. A limit below 1 is raised
    // to 1 before the cast, as a negative number would turn into a huge unsigned one.
    if (request.receiver && request.receiver->takesImages())
        configuration.selectionLimit = size_t(std::max(request.selectionLimit, 1));
    // The picker dismisses itself; it is known to its completion only weakly.
    auto shown = std::make_shared<WeakRef<ui::ViewController>>();
    // The request is moved into the completion and must not be used in this method afterwards. The
    // weak holder is filled once the picker exists, which avoids a cycle through its own
    // completion.
    auto picker = base::makeRef<photos::PhotoPicker>(
        configuration, [shown, request = std::move(request)](std::vector<photos::PhotoPickerResult> picked) {
            // The dismissal starts before the delivery, so that WizardFirstReceiver finds the
            // picker leaving and waits for it.
            if (auto screen = shown->lock())
                screen->dismiss(true);
            // A single picture goes the ordinary way even to a receiver that takes lists; several
            // go as a list only if it does, and otherwise the first one is used.
            if (picked.size() > 1 && request.receiver && request.receiver->takesImages())
                deliverPickedPhotos(picked, request);
            else if (!picked.empty())
                deliverPickedPhoto(picked.front(), request);
        });
    *shown = picker;
    present(picker, true);
}

void LMEditMainVC::deliverPickedPhoto(const photos::PhotoPickerResult& item, const LMPhotoPickRequest& request)
{
    // A GIF for a receiver that takes none is not refused: it goes on to loadImage below and
    // arrives as a still.
    if (item.kind() == photos::PickedMediaKind::Gif && request.receiver && request.receiver->takesGIF()) {
        auto data = item.loadData();
        // A GIF that cannot be read is logged and dropped, without a second try as a still.
        if (!data.hasValue()) {
            base::log("LMEditMainVC: the picked GIF could not be read: ", item.file().string());
            return;
        }
        request.receiver->didChooseGIF(std::string(data.value().begin(), data.value().end()), std::nullopt);
        return;
    }
    auto picture = item.loadImage();
    if (!picture.hasValue() || !picture.value()) {
        base::log("LMEditMainVC: the picked picture could not be read: ", item.file().string());
        return;
    }
    if (request.receiver)
        request.receiver->didChooseImage(picture.value(), std::nullopt);
}

// Unreadable pictures are logged and skipped, and the rest keep their order: five picked with two
// unreadable deliver three. The caller must have checked that the request has a receiver.
void LMEditMainVC::deliverPickedPhotos(
    const std::vector<photos::PhotoPickerResult>& items, const LMPhotoPickRequest& request)
{
    std::vector<std::shared_ptr<gfx::Image>> pictures;
    for (const auto& item : items) {
        auto picture = item.loadImage();
        if (picture.hasValue() && picture.value())
            pictures.push_back(picture.value());
        else
            base::log("LMEditMainVC: the picked picture could not be read: ", item.file().string());
    }
    // With nothing readable the receiver is not called, so it need not expect an empty list.
    if (!pictures.empty())
        request.receiver->didChooseImages(pictures);
}

void LMEditMainVC::openCanvasSizeChooser()
{
    auto* navigation = navigationController();
    auto storyboard = ui::Storyboard::named("Design");
    auto chooser = storyboard ? storyboard->instantiateViewController("LMDesignTemplateListVC") : nullptr;
    // The cast also catches a chooser that could not be made, since null stays null.
    auto* sizes = dynamic_cast<LMCanvasSizeChooser*>(chooser.get());
    if (!navigation || !sizes) {
        panelNotAvailable("canvas size list (LMDesignTemplateListVC)");
        return;
    }
    // The chooser learns that it was opened from the editor before it is pushed, ahead of its
    // appearing.
    sizes->setFromEditMode(true);
    navigation->pushViewController(chooser, true);
}

void LMEditMainVC::openGraphicBrowser()
{
    // The browser is made at the first opening and kept, so later openings show the same screen
    // again; a failed try leaves it null and the next call tries anew.
    if (!m_graphicBrowser) {
        if (auto photoEdit = ui::Storyboard::named(kStoryboardName))
            m_graphicBrowser = photoEdit->instantiateViewController("LMGraphicNavigationVC");
    }
    if (!m_graphicBrowser) {
        panelNotAvailable("sticker browser (LMGraphicNavigationVC)");
        return;
    }
    // A screen that is already presented cannot be presented again, so a second call while the
    // browser is open does nothing.
    if (!m_graphicBrowser->presentingViewController())
        present(m_graphicBrowser, true);
}

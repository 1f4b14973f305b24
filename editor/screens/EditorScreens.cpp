#include "editor/screens/EditorScreens.h"

#include <functional>

#include "controls/LMPopover.h"
#include "editor/LMCanvasBorder.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMProgressHUD.h"
#include "editor/StoryboardScenes.h"
#include "editor/screens/LMCustomCanvasSizeVC.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMGIFObjectEditVC.h"
#include "editor/screens/LMImageWizardVC.h"
#include "editor/screens/LMObjectUnlockVC.h"
#include "editor/screens/LMSaveVC.h"
#include "editor/screens/PaintBorderPanels.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"

namespace {

// The object menu in the reusable controls' popover.
class PopoverObjectMenu final : public LMObjectMenuPopover {
public:
    explicit PopoverObjectMenu(Ref<controls::LMPopover> popover)
        : m_popover(std::move(popover))
    {
    }
    void dismiss() override { m_popover->dismiss(); }

private:
    Ref<controls::LMPopover> m_popover;
};

// The canvas's HUD on the reusable controls' HUD.
class KitProgressPresenter final : public LMProgressHUD::Presenter {
public:
    void show(const std::optional<std::string>& status) override
    {
        if (status)
            kit::ProgressHud::showWithStatus(*status);
        else
            kit::ProgressHud::show();
    }
    void dismiss() override { kit::ProgressHud::dismiss(); }
    void progress(double fraction, const std::string& status) override
    {
        kit::ProgressHud::showProgress(fraction, status);
    }
    void offerCancel(std::function<void()> action) override
    {
        m_cancel.reset();
        if (action)
            m_cancel = kit::ProgressHud::offerCancel(std::move(action));
    }

private:
    kit::ProgressHud::CancelOffer m_cancel;
};

// The editing screen is on top of its navigation and that navigation is in the window, or covered only by what
// it presents: a drop is meant for it.
bool isShownOrCovered(LMEditMainVC& screen)
{
    if (auto* navigation = screen.navigationController(); navigation && navigation->topViewController() != &screen)
        return false;
    auto& outer = screen.outermostAncestor();
    // A screen presented in full over it takes its view out of the window.
    return !outer.isBeingDismissed() && (outer.window() || outer.presentedViewController());
}

} // namespace

base::HookRegistrations registerEditorScreens()
{
    base::HookRegistrations hooks;
    LMPhotoEditBaseVC::registerScene<LMEditMainVC>();
    LMPhotoEditBaseVC::registerScene<LMSaveVC>();
    hooks.add(LMCollageListBaseVC::collageEditorFactory().install(
        [](const base::Json& collageInfo) -> Ref<ui::ViewController> {
            return LMEditMainVC::makeCollageEditor(collageInfo);
        }));
    LMImageWizardVC::registerScene();
    scenes::registerScene<LMObjectUnlockVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMGIFObjectEditVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMEditCanvasVC>(controls::LMToolBaseVC::kStoryboardName);
    registerPaintBorderPanels();
    hooks.add(canvas_border::installDocumentRecords(LMDocumentRegistry::shared()));
    registerTouchupPanels();
    scenes::registerScene<LMImageEditVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMCustomCanvasSizeVC>(LMCustomCanvasSizeVC::kStoryboardName);
    // A picture or GIF dropped on the window while a canvas is open joins it, as a pick from the Images tool does;
    // a video goes through the trim screen first, as a clip of the library does.
    hooks.add(shell::AppData::dropOnEditor().install(
        [](const shell::AppData::DroppedMedia& media) -> std::optional<std::string> {
            auto canvas = LMEditorView::current();
            auto* screen = canvas ? dynamic_cast<LMEditMainVC*>(canvas->host()) : nullptr;
            if (!screen || !isShownOrCovered(*screen))
                return std::nullopt;
            switch (media.kind) {
            case shell::AppData::HandOffKind::GIF:
                if (!canvas->designBackground().addBackgroundMode()) {
                    canvas->objects().addGIFObject(media.gifData, std::nullopt, false);
                    markCanvasEdited(*canvas);
                    return std::string();
                }
                // A background is a still: the GIF's first frame.
                [[fallthrough]];
            case shell::AppData::HandOffKind::Image:
                canvas->applyPickedPhoto(media.image, std::nullopt);
                return std::string();
            case shell::AppData::HandOffKind::Video:
                if (screen->presentTrimForVideo(media.file))
                    return std::string();
                return std::string("cannot be trimmed while another screen is closing. Drop it again.");
            case shell::AppData::HandOffKind::Unknown:
                break;
            }
            return std::string("is not a photo, GIF or video that can be edited.");
        }));
    // The hand-off of another program closes an open editing screen first, saving its changes as Back does; so
    // does the app's end, which hears how that went.
    hooks.add(shell::AppData::closeOpenEditor().install([](shell::AppData::EditorClosed closed) {
        auto canvas = LMEditorView::current();
        auto* screen = canvas ? dynamic_cast<LMEditMainVC*>(canvas->host()) : nullptr;
        if (!screen)
            return false;
        // What covers the editing screen (a chooser, an alert) goes first, so the save's alerts and the close
        // are not refused.
        auto& outer = screen->outermostAncestor();
        if (outer.presentedViewController())
            outer.dismiss(false);
        if (closed)
            screen->closeAsTheAppEnds(std::move(closed));
        else
            screen->goBack(true);
        return true;
    }));
    hooks.add(LMProgressHUD::installPresenter(base::makeRef<KitProgressPresenter>()));
    hooks.add(LMObjectMenu::presenter().install(
        [](ui::View& content, ui::View& fromView, ui::View& inView, const LMPopoverOptions& options) {
            auto popover = controls::LMPopover::create({
                { controls::PopoverOption::Kind::type, *controls::popoverTypeFromRawValue(options.type) },
                { controls::PopoverOption::Kind::color, options.color },
                { controls::PopoverOption::Kind::sideOffset, options.sideOffset },
                { controls::PopoverOption::Kind::showBlackOverlay, options.showBlackOverlay },
            });
            popover->show(std::static_pointer_cast<ui::View>(content.shared_from_this()), fromView, inView);
            return Ref<LMObjectMenuPopover>(base::makeRef<PopoverObjectMenu>(popover));
        }));
    return hooks;
}

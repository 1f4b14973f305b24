/*
 * Opens screens for the home and its tool strips. Scenes are looked up by storyboard and
 * identifier and come back null when they are not available, and push accepts that null, so
 * lookups and pushes can be chained without a check between them. Screens that take inputs get
 * them through a receiver interface before they are shown. The photo picker path waits for the
 * picker to close and then sends the first picked item to the matching editor.
 */
#include "shell/screens/HomeSupport.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"

namespace shell::screens::homesupport {

namespace {

    // Chooses the editor by the kind of the picked item. Movies and GIFs are passed on as file
    // URLs without being loaded here, while a picture is decoded first. With allowsVideo false
    // both early branches are skipped, so a GIF is loaded as a picture.
    void openPickedMedia(const photos::PhotoPickerResult& item, bool allowsVideo, ui::NavigationController* navigation)
    {
        auto& app = AppData::shared();
        if (allowsVideo && item.kind() == photos::PickedMediaKind::Movie) {
            app.openEditorForVideo(base::Url::fileUrl(item.file()), shell::LM_MODE::_DESIGN, navigation);
            return;
        }
        if (allowsVideo && item.kind() == photos::PickedMediaKind::Gif) {
            app.openEditorForGIF(base::Url::fileUrl(item.file()), shell::LM_MODE::_DESIGN, navigation);
            return;
        }
        auto picture = item.loadImage();
        // A file that cannot be decoded ends here with a log line, and no editor opens.
        if (!picture.hasValue()) {
            base::log("LMHome: the picked file could not be read: ", item.file().string());
            return;
        }
        app.openEditorWithImage(picture.value(), std::nullopt, shell::LM_MODE::_DESIGN, navigation);
    }

} // namespace

void push(ui::ViewController& host, Ref<ui::ViewController> screen)
{
    // Both the navigation controller and the screen have to exist; otherwise the call does
    // nothing.
    if (auto* navigation = host.navigationController(); navigation && screen)
        navigation->pushViewController(std::move(screen), true);
}

Ref<ui::ViewController> registeredScene(std::string_view storyboardName, std::string_view identifier)
{
    auto storyboard = ui::Storyboard::named(storyboardName);
    return storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
}

Ref<ui::ViewController> initialScene(std::string_view storyboardName)
{
    auto storyboard = ui::Storyboard::named(storyboardName);
    return storyboard ? storyboard->instantiateInitialViewController() : nullptr;
}

Ref<ui::ViewController> scene(std::string_view storyboardName, std::string_view identifier)
{
    auto screen = registeredScene(storyboardName, identifier);
    if (!screen)
        base::log("LMHome: the scene ", storyboardName, "/", identifier, " is not available; nothing was opened");
    return screen;
}

Ref<ui::ViewController> aiCreationScene(std::string_view identifier)
{
    auto screen = scene("MagicAI", identifier);
    // The cast on a null screen gives null, so a missing scene passes through and is returned as
    // null. A screen without the receiver interface is still returned, just without the inputs.
    if (auto* receiver = dynamic_cast<LMAICreateInputReceiver*>(screen.get())) {
        LMAICreateInputs inputs;
        inputs.isFromStartPage = true;
        receiver->applyAICreateInputs(inputs);
    }
    return screen;
}

void pushBlankDesign(ui::ViewController& host, double side)
{
    auto editor = registeredScene("PhotoEdit", "LMEditMainVC");
    // One check covers two cases, a scene that is missing and one that cannot take editor inputs.
    // That is why the lookup is registeredScene, which logs nothing itself.
    auto* receiver = dynamic_cast<LMEditorInputReceiver*>(editor.get());
    if (!receiver) {
        base::log("LMHome: the editing screen is not available; nothing was opened");
        return;
    }
    LMEditorInputs inputs;
    inputs.editMode = shell::LM_MODE::_DESIGN;
    // The side serves as width and height: 1080 gives a canvas of 1080 by 1080.
    inputs.canvasSize = gfx::Size { side, side };
    inputs.designItem = AppData::customCanvasSize(false, side, side);
    receiver->applyEditorInputs(inputs);
    push(host, editor);
}

void presentStartPhotoPicker(ui::ViewController& host, bool allowsVideo)
{
    photos::PhotoPickerConfiguration configuration;
    configuration.filter = allowsVideo ? photos::PhotoPickerFilter::Any : photos::PhotoPickerFilter::Images;
    WeakRef<ui::ViewController> weakHost = host.weak_from_this();
    // The picker dismisses itself; it is known to its completion only weakly.
    auto shown = std::make_shared<WeakRef<ui::ViewController>>();
    // The completion is handed over while the picker is still being made, so it cannot capture the
    // picker. It captures the shared slot instead, which is filled right after construction and
    // before the picker is presented. The slot is weak because a strong one would make the picker
    // own itself through its completion.
    auto picker = base::makeRef<photos::PhotoPicker>(
        configuration, [weakHost, shown, allowsVideo](std::vector<photos::PhotoPickerResult> picked) {
            // The editor comes once the picker is gone, so it appears as any pushed screen does.
            auto open = [weakHost, allowsVideo, picked] {
                // Runs after the dismissal, so the home may be gone by then, and the picked list
                // is captured by copy to outlast the completion's argument. An empty selection
                // opens nothing; of several items only the first is used.
                auto home = weakHost.lock();
                if (home && !picked.empty())
                    openPickedMedia(picked.front(), allowsVideo, home->navigationController());
            };
            // If the picker no longer exists there is no dismissal to wait for, and the editor
            // opens at once.
            if (auto screen = shown->lock())
                screen->dismiss(true, open);
            else
                open();
        });
    *shown = picker;
    host.present(picker, true);
}

} // namespace shell::screens::homesupport

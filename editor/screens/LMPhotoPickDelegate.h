#pragma once

#include "editor/LMEditorHost.h"
#include "platform/base/Ref.h"
#include "shell/EditorInputs.h"

namespace ui {
class ViewController;
}

// The photo chooser's delegate for one pick of the editing screen: hands the picture (or GIF) on to the
// request's receiver. The chooser holds it weakly; the editing screen keeps the newest one.
class LMPhotoPickDelegate final : public shell::LMSelectPhotoVCDelegate, public shell::LMVideoTrimVCDelegate {
public:
    // What the progress HUD says while a clip is made a GIF.
    static constexpr const char* kMakingGifStatus = "Making the clip a GIF…";

    explicit LMPhotoPickDelegate(LMPhotoPickRequest);

    // The chooser ("SelectPhoto" LMPhotoPickerVC) set up for the request, or null when it is not registered.
    static Ref<ui::ViewController> makeChooser(const Ref<LMPhotoPickDelegate>&);

    void selectPhotoControllerDidChooseImage(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;
    void selectPhotoControllerDidChooseGIF(
        ui::ViewController&, const std::string& data, const std::optional<base::Url>&) override;
    void selectPhotoControllerDidChooseMultiImages(ui::ViewController&, const std::vector<Ref<gfx::Image>>&) override;
    // The editing screen's chooser offers no videos: a clip from it is a GIF of the library, made a clip for
    // its trim screen. The trimmed clip is made a GIF again (off the main thread) and handed on as a picked
    // GIF (its progress shown, with a Cancel that drops it); a clip that cannot be made one is dropped with a
    // console line.
    void selectPhotoControllerDidChooseVideo(ui::ViewController&, const base::Url&) override;
    // A video dropped on the window goes through the trim screen alone; its clip is handed on the same way.
    void didFinishTrimmingVideo(const base::Url&) override;

private:
    void deliverClip(const base::Url&);
    static void deliverGIF(const LMPhotoPickRequest&, const std::string& data, const std::optional<std::string>& url);

    LMPhotoPickRequest m_request;
};

#pragma once

#include "editor/LMEditorHost.h"
#include "platform/base/Ref.h"
#include "shell/EditorInputs.h"

namespace ui {
class ViewController;
}

// The photo chooser's delegate for one pick of the editing screen: hands the picture (or GIF) on to the
// request's receiver. The chooser holds it weakly; the editing screen keeps the newest one.
class LMPhotoPickDelegate final : public shell::LMSelectPhotoVCDelegate {
public:
    explicit LMPhotoPickDelegate(LMPhotoPickRequest);

    // The chooser ("SelectPhoto" LMPhotoPickerVC) set up for the request, or null when it is not registered.
    static Ref<ui::ViewController> makeChooser(const Ref<LMPhotoPickDelegate>&);

    void selectPhotoControllerDidChooseImage(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;
    void selectPhotoControllerDidChooseGIF(
        ui::ViewController&, const std::string& data, const std::optional<base::Url>&) override;
    void selectPhotoControllerDidChooseMultiImages(ui::ViewController&, const std::vector<Ref<gfx::Image>>&) override;

private:
    LMPhotoPickRequest m_request;
};

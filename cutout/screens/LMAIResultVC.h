#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cutout/screens/LMAIBaseVC.h"
#include "shell/AppEnumerations.h"
#include "shell/EditorInputs.h"

namespace ui {
class ImageView;
}

// A picture the AI image screen has just had made from the start page. Every picture it shows is stored at
// once as a design project titled with the prompt; from here it is saved or shared, taken through the image
// wizard into the editor, or replaced by a variation made from the same prompt at the same size.
class LMAIResultVC final : public LMAIBaseVC {
public:
    static constexpr std::string_view kClassName = "LMAIResultVC";

    bool isFromStartPage { false };
    bool isEnableCropCutout { false };
    Ref<gfx::Image> image;
    std::optional<std::string> prompt;
    shell::OpenAI_SIZE_TYPE sizeType { shell::OpenAI_SIZE_TYPE::square };
    WeakRef<shell::LMAIResultDelegate> delegate;

    void loadView() override;
    void viewDidLoad() override;

    void showImage(const Ref<gfx::Image>&);
    void onSaveShare();
    void onEdit();
    void onMakeVariation();

private:
    WeakRef<ui::ImageView> resultImageView;
    WeakRef<ui::View> viewSaveShare;

    void storeProject();
};

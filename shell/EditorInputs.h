#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"

namespace gfx {
class Image;
}

namespace shell {

// What the openers hand the editing screen ("PhotoEdit" LMEditMainVC). Unset members keep the screen's
// defaults. The screen receives them by implementing LMEditorInputReceiver.
struct LMEditorInputs {
    std::optional<LM_MODE> editMode;
    std::optional<LM_EDIT_SOURCE_TYPE> editSourceType;
    Ref<gfx::Image> cutoutImage;
    std::optional<bool> isEmojiEditMode;
    std::optional<bool> isAppIconEditMode;
    std::optional<base::Json> graphicItem;
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
    Ref<gfx::Image> memeBaseImage;
    std::optional<std::string> memeImageUrl;
    std::optional<base::Url> editVideoURL;
    std::optional<base::Json> designItem;
    std::optional<gfx::Size> canvasSize;
    std::optional<std::string> canvasBackgroundImageUrl;
    std::optional<std::string> localProjectId;
    std::optional<bool> isEditTemplate;
    std::optional<base::Json> webProjectInfo;
};

class LMEditorInputReceiver {
public:
    virtual ~LMEditorInputReceiver() = default;
    virtual void applyEditorInputs(const LMEditorInputs&) = 0;
};

// The meme style list ("MemeLayout" LMMemeStyleListVC).
struct LMMemeStyleListInputs {
    bool fromMainEdit { false };
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
    std::optional<base::Url> videoURL;
    std::optional<LM_EDIT_SOURCE_TYPE> editSourceType;
};

class LMMemeStyleListInputReceiver {
public:
    virtual ~LMMemeStyleListInputReceiver() = default;
    virtual void applyMemeStyleListInputs(const LMMemeStyleListInputs&) = 0;
};

// The image wizard ("SelectPhoto" LMImageWizardVC).
struct LMImageWizardInputs {
    LM_MODE editMode { LM_MODE::_DESIGN };
    bool isFromStartPage { true };
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
};

class LMImageWizardInputReceiver {
public:
    virtual ~LMImageWizardInputReceiver() = default;
    virtual void applyImageWizardInputs(const LMImageWizardInputs&) = 0;
};

} // namespace shell

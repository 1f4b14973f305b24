#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"

namespace gfx {
class Image;
}
namespace ui {
class ViewController;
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

// Who receives the image wizard's result when it is not on the start page's road.
class LMImageWizardVCDelegate {
public:
    virtual ~LMImageWizardVCDelegate() = default;
    virtual void imageWizardDidFinish(
        ui::ViewController& wizard, const Ref<gfx::Image>&, const std::optional<std::string>& url)
        = 0;
};

// The image wizard ("SelectPhoto" LMImageWizardVC).
struct LMImageWizardInputs {
    LM_MODE editMode { LM_MODE::_DESIGN };
    bool isFromStartPage { true };
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
    WeakRef<LMImageWizardVCDelegate> delegate;
};

class LMImageWizardInputReceiver {
public:
    virtual ~LMImageWizardInputReceiver() = default;
    virtual void applyImageWizardInputs(const LMImageWizardInputs&) = 0;
};

// What the photo chooser hands to the screen that opened it when it is not on the start page's road. Every
// operation is optional; one not implemented drops the result. The chooser comes first.
class LMSelectPhotoVCDelegate {
public:
    virtual ~LMSelectPhotoVCDelegate() = default;
    virtual void selectPhotoControllerDidChooseImage(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& /*url*/)
    {
    }
    virtual void selectPhotoControllerDidChooseGIF(
        ui::ViewController&, const std::string& /*data*/, const std::optional<base::Url>&)
    {
    }
    virtual void selectPhotoControllerDidChooseMultiImages(ui::ViewController&, const std::vector<Ref<gfx::Image>>&) { }
    virtual void selectPhotoControllerDidChooseVideo(ui::ViewController&, const base::Url&) { }
};

// The photo chooser ("SelectPhoto" LMPhotoPickerVC, whose root LMSelectPhotoVC takes them). The defaults are
// the chooser's own.
struct LMSelectPhotoInputs {
    std::optional<LM_MODE> editMode;
    bool isFromStartPage { false };
    bool isEnableVideo { false };
    bool isEnableGIF { false };
    bool isEnableCropCutout { true };
    bool returnsStaticImageOnly { false };
    bool multiSelection { false };
    int64_t multiSelectionCount { 0 };
    WeakRef<LMSelectPhotoVCDelegate> delegate;
};

class LMSelectPhotoInputReceiver {
public:
    virtual ~LMSelectPhotoInputReceiver() = default;
    virtual void applySelectPhotoInputs(const LMSelectPhotoInputs&) = 0;
};

// The image search ("SelectPhoto" LMImageListVC); its picks go to the chooser below it in the stack.
struct LMImageListInputs {
    std::optional<std::string> searchText;
    bool isEnableGIF { false };
    bool isFromStartPage { false };
};

class LMImageListInputReceiver {
public:
    virtual ~LMImageListInputReceiver() = default;
    virtual void applyImageListInputs(const LMImageListInputs&) = 0;
};

// Receives the finished image of an AI creation screen ("MagicAI") that was not opened from the start page,
// once per image, before the screen pops itself. Main thread.
class LMAIResultDelegate {
public:
    virtual ~LMAIResultDelegate() = default;
    virtual void didCreateAIImage(const Ref<gfx::Image>&) = 0;
};

// The AI creation screens ("MagicAI" LMAICreateVC, LMAICreateStickerVC).
struct LMAICreateInputs {
    bool isFromStartPage { false };
    bool isEnableCropCutout { false };
    WeakRef<LMAIResultDelegate> delegate;
};

class LMAICreateInputReceiver {
public:
    virtual ~LMAICreateInputReceiver() = default;
    virtual void applyAICreateInputs(const LMAICreateInputs&) = 0;
};

// Who receives the trimmed video file of the video trim screen ("SelectPhoto" LMVideoTrimVC).
class LMVideoTrimVCDelegate {
public:
    virtual ~LMVideoTrimVCDelegate() = default;
    virtual void didFinishTrimmingVideo(const base::Url&) = 0;
};

// What the trim screen's presenter sets before showing it.
struct LMVideoTrimInputs {
    base::Url editVideoURL;
    WeakRef<LMVideoTrimVCDelegate> delegate;
};

class LMVideoTrimInputReceiver {
public:
    virtual ~LMVideoTrimInputReceiver() = default;
    virtual void applyVideoTrimInputs(const LMVideoTrimInputs&) = 0;
};

} // namespace shell

#pragma once

#include <any>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"

class LMEditorHost;
namespace gfx {
class Image;
}

// What the editing screen hands its canvas before the set-up (LMEditorView::setInputs): the screen itself as
// the receiver of the canvas's requests, the mode and source of the content, what the content starts from (a
// photo, a cut-out, a graphic, a clip, a collage layout, a design size) and the stored project or template it
// opens. The canvas keeps them and updates the few that a stored project or a later tool changes (see the
// canvas's setters).
struct LMCanvasInputs {
    // Owner and result receiver.
    WeakRef<LMEditorHost> mEditMainVC;
    shell::LM_MODE mEditMode { shell::LM_MODE::_DESIGN };
    shell::LM_EDIT_SOURCE_TYPE editSourceType { shell::LM_EDIT_SOURCE_TYPE::_IMAGE };
    // Placed as a new image object on a new design.
    Ref<gfx::Image> mCutoutImage;
    bool isEmojiEditMode { false };
    bool isAppIconEditMode { false };
    // Added as a new object on a new design (a recent sticker or a catalogue item).
    std::any graphicItem;
    // The largest area the canvas shows its content in, in points (a new canvas starts with the screen's size).
    gfx::Size maxEditorSize;
    // The canvas photo (or design background) and its web address.
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
    // The picture a meme template's first photo slot receives.
    Ref<gfx::Image> memeBaseImage;
    std::optional<std::string> memeImageUrl;
    std::optional<std::filesystem::path> editVideoURL;
    std::optional<base::Json> dicCollageInfo;
    std::optional<base::Json> designItem;
    gfx::Size canvasSize;
    std::optional<std::string> localProjectId;
    bool isEditTemplate { false };
    std::optional<base::Json> webProjectInfo;
};

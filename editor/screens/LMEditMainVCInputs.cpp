/*
 * Carries what a caller wants opened into the screen's canvas inputs, field by field. An empty
 * optional or a null reference counts as not given, so these inputs can replace a value but not
 * clear one. The background image's address goes to the screen itself, and a video address is
 * turned into a file path first.
 */
#include "editor/screens/LMEditMainVC.h"

#include "platform/base/Url.h"
#include "platform/gfx/Image.h"

namespace {

// What the caller gave replaces the screen's own value; what it left out keeps it.
template<typename Target, typename Value> void takeGiven(Target& target, const std::optional<Value>& given)
{
    // Presence is tested, not the value inside: an optional holding false or 0 still replaces the
    // target.
    if (given)
        target = *given;
}

// References have no optional around them, so null itself stands for "not given".
template<typename Target, typename Value> void takeGiven(Target& target, const Ref<Value>& given)
{
    if (given)
        target = given;
}

} // namespace

void LMEditMainVC::applyEditorInputs(const shell::LMEditorInputs& inputs)
{
    takeGiven(canvasInputs.mEditMode, inputs.editMode);
    takeGiven(canvasInputs.editSourceType, inputs.editSourceType);
    takeGiven(canvasInputs.mCutoutImage, inputs.cutoutImage);
    takeGiven(canvasInputs.isEmojiEditMode, inputs.isEmojiEditMode);
    takeGiven(canvasInputs.isAppIconEditMode, inputs.isAppIconEditMode);
    takeGiven(canvasInputs.graphicItem, inputs.graphicItem);
    takeGiven(canvasInputs.image, inputs.image);
    takeGiven(canvasInputs.imageUrl, inputs.imageUrl);
    takeGiven(canvasInputs.memeBaseImage, inputs.memeBaseImage);
    takeGiven(canvasInputs.memeImageUrl, inputs.memeImageUrl);
    // The editor plays and exports local clips only.
    if (inputs.editVideoURL && inputs.editVideoURL->isFileUrl())
        canvasInputs.editVideoURL = std::filesystem::path(inputs.editVideoURL->path());
    takeGiven(canvasInputs.designItem, inputs.designItem);
    takeGiven(canvasInputs.canvasSize, inputs.canvasSize);
    takeGiven(canvasBackgroundImageUrl, inputs.canvasBackgroundImageUrl);
    takeGiven(canvasInputs.localProjectId, inputs.localProjectId);
    takeGiven(canvasInputs.isEditTemplate, inputs.isEditTemplate);
    takeGiven(canvasInputs.webProjectInfo, inputs.webProjectInfo);
}

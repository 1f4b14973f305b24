#include "editor/screens/LMEditMainVC.h"

#include "platform/base/Url.h"
#include "platform/gfx/Image.h"

void LMEditMainVC::applyEditorInputs(const shell::LMEditorInputs& inputs)
{
    if (inputs.editMode)
        canvasInputs.mEditMode = *inputs.editMode;
    if (inputs.editSourceType)
        canvasInputs.editSourceType = *inputs.editSourceType;
    if (inputs.cutoutImage)
        canvasInputs.mCutoutImage = inputs.cutoutImage;
    if (inputs.isEmojiEditMode)
        canvasInputs.isEmojiEditMode = *inputs.isEmojiEditMode;
    if (inputs.isAppIconEditMode)
        canvasInputs.isAppIconEditMode = *inputs.isAppIconEditMode;
    if (inputs.graphicItem)
        canvasInputs.graphicItem = *inputs.graphicItem;
    if (inputs.image)
        canvasInputs.image = inputs.image;
    if (inputs.imageUrl)
        canvasInputs.imageUrl = inputs.imageUrl;
    if (inputs.memeBaseImage)
        canvasInputs.memeBaseImage = inputs.memeBaseImage;
    if (inputs.memeImageUrl)
        canvasInputs.memeImageUrl = inputs.memeImageUrl;
    // The editor plays and exports local clips only.
    if (inputs.editVideoURL && inputs.editVideoURL->isFileUrl())
        canvasInputs.editVideoURL = std::filesystem::path(inputs.editVideoURL->path());
    if (inputs.designItem)
        canvasInputs.designItem = inputs.designItem;
    if (inputs.canvasSize)
        canvasInputs.canvasSize = *inputs.canvasSize;
    if (inputs.canvasBackgroundImageUrl)
        canvasBackgroundImageUrl = *inputs.canvasBackgroundImageUrl;
    if (inputs.localProjectId)
        canvasInputs.localProjectId = inputs.localProjectId;
    if (inputs.isEditTemplate)
        canvasInputs.isEditTemplate = *inputs.isEditTemplate;
    if (inputs.webProjectInfo)
        canvasInputs.webProjectInfo = inputs.webProjectInfo;
}

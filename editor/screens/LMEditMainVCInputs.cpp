#include "editor/screens/LMEditMainVC.h"

#include "platform/base/Url.h"
#include "platform/gfx/Image.h"

void LMEditMainVC::applyEditorInputs(const shell::LMEditorInputs& inputs)
{
    if (inputs.editMode)
        editMode = *inputs.editMode;
    if (inputs.editSourceType)
        editSourceType = *inputs.editSourceType;
    if (inputs.cutoutImage)
        cutoutImage = inputs.cutoutImage;
    if (inputs.isEmojiEditMode)
        isEmojiEditMode = *inputs.isEmojiEditMode;
    if (inputs.isAppIconEditMode)
        isAppIconEditMode = *inputs.isAppIconEditMode;
    if (inputs.graphicItem)
        graphicItem = *inputs.graphicItem;
    if (inputs.image)
        image = inputs.image;
    if (inputs.imageUrl)
        imageUrl = inputs.imageUrl;
    if (inputs.memeBaseImage)
        memeBaseImage = inputs.memeBaseImage;
    if (inputs.memeImageUrl)
        memeImageUrl = inputs.memeImageUrl;
    // The editor plays and exports local clips only.
    if (inputs.editVideoURL && inputs.editVideoURL->isFileUrl())
        editVideoURL = std::filesystem::path(inputs.editVideoURL->path());
    if (inputs.designItem)
        designItem = inputs.designItem;
    if (inputs.canvasSize)
        canvasSize = *inputs.canvasSize;
    if (inputs.canvasBackgroundImageUrl)
        canvasBackgroundImageUrl = *inputs.canvasBackgroundImageUrl;
    if (inputs.localProjectId)
        localProjectId = inputs.localProjectId;
    if (inputs.isEditTemplate)
        isEditTemplate = *inputs.isEditTemplate;
    if (inputs.webProjectInfo)
        webProjectInfo = inputs.webProjectInfo;
}

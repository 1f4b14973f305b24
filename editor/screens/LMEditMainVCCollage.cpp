/*
 * Opens the editing screen for a collage, with its mode and collage details set before the caller
 * gets it (null if it cannot be made), and passes later layout changes to the canvas.
 */
#include "editor/screens/LMEditMainVC.h"

#include "editor/LMEditorView.h"
#include "editor/collage/LMEditorViewCollage.h"

void LMEditMainVC::changeCollageLayout(const base::Json& collageInfo)
{
    if (auto canvas = m_editorView.lock())
        LMEditorViewCollage::changeCollageLayout(*canvas, collageInfo);
}

Ref<LMEditMainVC> LMEditMainVC::makeCollageEditor(const base::Json& collageInfo)
{
    auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
    if (!screen)
        return nullptr;
    screen->canvasInputs.mEditMode = shell::LM_MODE::_COLLAGE;
    screen->canvasInputs.dicCollageInfo = collageInfo;
    return screen;
}

/*
 * Registers the text record kind, then the scenes of the text screens, through one static call
 * each; nothing is kept here, so a further screen with a scene of its own needs its call in this
 * list.
 */
#include "text/TextModule.h"

#include "text/LMEditBubbleTextVC.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEditShadowVC.h"
#include "text/LMEditTextVC.h"
#include "text/LMEnterMemeTextVC.h"
#include "text/LMEnterTextVC.h"
#include "text/LMFontPickerVC.h"
#include "text/LMNewAddTextVC.h"
#include "text/LMTextObjectView.h"

void registerTextModule()
{
    registerTextDocumentKind();
    LMEnterTextVC::registerScene();
    LMEnterMemeTextVC::registerScene();
    LMFontPickerVC::registerScene();
    LMEditShadowVC::registerScene();
    LMEditTextVC::registerScene();
    LMEditTextBubblesVC::registerScene();
    LMEditBubbleTextVC::registerScene();
    LMNewAddTextVC::registerScene();
    LMEditTextMainMenuVC::registerScene();
    LMEditMemeTextVC::registerScene();
}

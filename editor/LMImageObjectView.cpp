/*
 * Builds the picture object around an inset content view and passes changes of background, shadow
 * and outline on to what draws them. Setters store the value first, directly or through the base
 * class, and then touch the content view if there is one. Flips, quarter turns and the frame
 * dictionary go straight to the plain object's behaviour.
 */
#include "editor/LMImageObjectView.h"

#include <cmath>

#include "editor/LMBackupItem.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/HexColor.h"

using ui::AutoresizingMask;

Ref<LMImageObjectView> LMImageObjectView::create(gfx::Rect frame)
{
    // Set-up follows construction because a virtual call from a base constructor would not reach
    // the overrides of this class.
    return setUpAfterMaking(Ref<LMImageObjectView>(new LMImageObjectView(frame)), &LMImageObjectView::initWithFrame);
}

LMImageObjectView::LMImageObjectView(gfx::Rect frame)
    : LMEffectView(frame)
    , _objectBackgroundColor(shell::colorFromHexString("#53D6FB"))
{
}

LMImageObjectView::~LMImageObjectView() = default;

void LMImageObjectView::initWithFrame()
{
    LMEffectView::initWithFrame();
    setObjectViewType(LMObjectViewType::image);
    setHasContentInset(true);
    setSticker(true);
    setupImageView(contentView().get());
    setupHandlesAndGestures();
    setEnableMoveRestriction(false);
    mHueValue = 0;
    mOrgImage = nullptr;
    m_hueInProgress->store(false);
    hideAllHandleViews();
}

void LMImageObjectView::setupContentView()
{
    // The inset is taken from each side: an object 100 wide has a content 100 - 2 * globalInset
    // wide. The record reader adds the same amount back.
    addContentView(bounds().insetBy(globalInset, globalInset), gfx::Color::clear(), false);
}

void LMImageObjectView::layoutSubviews()
{
    LMEffectView::layoutSubviews();
    if (outlineImageView())
        updateOutline();
}

void LMImageObjectView::setEnableBackground(bool enabled)
{
    // Switching off paints the content clear but keeps the chosen colour, so switching on again
    // brings it back.
    _enableBackground = enabled;
    if (contentView())
        contentView()->setBackgroundColor(enabled ? _objectBackgroundColor : gfx::Color::clear());
}

void LMImageObjectView::setObjectBackgroundColor(std::optional<gfx::Color> color)
{
    _objectBackgroundColor = color;
    if (contentView())
        contentView()->setBackgroundColor(_enableBackground ? color : gfx::Color::clear());
}

void LMImageObjectView::flipHorizontal()
{
    // The qualified call goes past LMEffectView, as do the five functions after it.
    LMObjectView::flipHorizontal();
}

void LMImageObjectView::flipVertical()
{
    LMObjectView::flipVertical();
}

void LMImageObjectView::rotateLeft()
{
    LMObjectView::rotateLeft();
}

void LMImageObjectView::rotateRight()
{
    LMObjectView::rotateRight();
}

std::optional<LMAnyDictionary> LMImageObjectView::frameInfo() const
{
    return LMObjectView::frameInfo();
}

void LMImageObjectView::setFrameInfo(const std::any& value)
{
    LMObjectView::setFrameInfo(value);
}

void LMImageObjectView::setImage(Ref<gfx::Image> newImage, std::optional<std::string> webUrl, bool resetFrame)
{
    // The base call comes first because the check below reads the original picture it leaves
    // behind.
    LMEffectView::setImage(newImage, std::move(webUrl), resetFrame);
    // The hue change starts from the picture as given, not from an earlier hue result.
    if (originalImage() && originalImage() != m_lastHueResult)
        mOrgImage = originalImage();
}

void LMImageObjectView::setShadowColor(gfx::Color color)
{
    LMEffectView::setShadowColor(color);
    if (contentView())
        contentView()->layer().setShadowColor(color);
}

void LMImageObjectView::setShadowRadius(double radius)
{
    LMEffectView::setShadowRadius(radius);
    if (contentView())
        contentView()->layer().setShadowRadius(radius);
}

void LMImageObjectView::setOutlineColor(std::optional<gfx::Color> color)
{
    LMEffectView::setOutlineColor(color);
    updateOutline();
}

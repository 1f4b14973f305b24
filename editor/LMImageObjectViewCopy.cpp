/*
 * Recolours the picture off the main thread and duplicates the object. A hue change always starts
 * from mOrgImage, so turns do not add up, and its result returns through setImage on the main
 * queue.
 */
#include "editor/LMImageObjectView.h"

#include "editor/HueRotation.h"
#include "editor/ObjectKindParts.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"

void LMImageObjectView::changeHue(double angle)
{
    // A call during a render is dropped before the angle is stored: with 1.0 rendering, a call
    // with 1.2 leaves mHueValue at 1.0.
    if (m_hueInProgress->load())
        return;
    mHueValue = angle;
    if (!mOrgImage)
        return;
    m_hueInProgress->store(true);
    auto flag = m_hueInProgress;
    auto source = mOrgImage;
    // The worker holds the source picture strongly but the object only weakly, so the object may
    // go away during a render.
    WeakRef<ui::View> weak = weak_from_this();
    base::DispatchQueue::global().async([flag, source, angle, weak] {
        auto rotated = hueRotatedImage(*source, angle);
        base::DispatchQueue::main().async([weak, rotated] {
            auto view = weak.lock();
            if (!view)
                return;
            auto& object = static_cast<LMImageObjectView&>(*view);
            object.m_lastHueResult = rotated;
            object.setImage(rotated, object.imageWebUrl(), false);
        });
        flag->store(false);
    });
}

Ref<LMImageObjectView> LMImageObjectView::makeCopy()
{
    // Sized from the bounds, with the transform put on last, so a turn is not counted in the size.
    auto copy = LMImageObjectView::create(bounds());
    copyObjectState(*this, *copy);
    copyContentLook(*this, *copy);
    copy->svgData = svgData;
    copy->setBasicShape(isBasicShape());
    if (copy->isBasicShape())
        copy->setupFillContainer();
    copy->updateFill(fillColor(), fillImage(), fillImageUrl());

    copy->applyOutlineWidth(outlineWidth());
    copy->applyOutlineColor(outlineColor());

    copy->setShadowColor(shadowColor());
    copy->applyShadowDistance(shadowDistance());
    copy->applyShadowAngle(shadowAngle());
    copy->setShadowRadius(shadowRadius());
    copy->setShadowOpacity(shadowOpacity());

    copy->setEnableBackground(_enableBackground);
    copy->setObjectBackgroundColor(_objectBackgroundColor);

    copy->applyEffect(appliedEffect(), false, mEffectStrength());
    copy->setImage(image(), imageWebUrl(), false);
    copy->setTransform(transform());
    return copy;
}

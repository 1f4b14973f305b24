/*
 * Reads a fill picture's reference, angle and scale from an object's record and puts them on the
 * object. Reading touches no view; applyPlacement later merges the values into the object's fields
 * and passes them to placeFillImage.
 */
#include "editor/FillImageRecord.h"

#include "editor/DocumentFields.h"
#include "editor/LMDocumentPaths.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"

FillImageRecord FillImageRecord::read(
    const base::Json& record, std::string_view keyPrefix, const std::string& projectId, bool mayReadFiles)
{
    // With the prefix "_", "fillImage" becomes "_fillImage"; an empty prefix leaves the name as it
    // is.
    auto key = [&](std::string_view name) { return std::string(keyPrefix) + std::string(name); };
    FillImageRecord fill;
    fill.reference = document_fields::optionalString(record, key("fillImage"));
    // The reference is kept even when no picture is loaded for it.
    if (mayReadFiles && fill.reference && isProjectDataReference(*fill.reference))
        fill.image = LMProjectManager::shared().loadAssetImage(projectId, fill.reference);
    if (auto angleKey = key("fillImageAngle"); base::member(record, angleKey))
        fill.angle = document_fields::number(record, angleKey);
    if (auto scaleKey = key("fillImageScale"); base::member(record, scaleKey))
        fill.scale = document_fields::scale(record, scaleKey);
    return fill;
}

void FillImageRecord::applyPlacement(double& fillImageAngle, double& fillImageScale, ui::ImageView* fillImageView) const
{
    if (angle)
        fillImageAngle = *angle;
    if (scale)
        fillImageScale = *scale;
    // Passes the merged fields, so a record with only an angle keeps the scale the object already
    // had.
    if (angle || scale)
        placeFillImage(fillImageView, fillImageAngle, fillImageScale);
}

void placeFillImage(ui::ImageView* fillImageView, double angle, double scale)
{
    if (fillImageView)
        fillImageView->setTransform(gfx::AffineTransform::makeScale(scale, scale).rotated(angle));
}

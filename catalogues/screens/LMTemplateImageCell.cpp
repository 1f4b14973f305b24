/*
 * Picks the thumbnail's border and orgCornerRadius once, at construction, from the app's edition;
 * the base class reads the radius back at layout passes.
 */
#include "catalogues/screens/LMTemplateImageCell.h"

#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/AppData.h"

LMTemplateImageCell::LMTemplateImageCell()
{
    auto edition = shell::rawValue(shell::AppData::shared().appTarget);
    auto& layer = thumbnailView().layer();
    if (edition == "emoji" || edition == "icon") {
        layer.setBorderWidth(0);
        orgCornerRadius = 0;
        return;
    }
    layer.setBorderColor(gfx::Color(0, 0, 0, 0.15));
    layer.setBorderWidth(2);
    orgCornerRadius = 8;
}

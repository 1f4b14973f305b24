#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace ui {
class ImageView;
}

// The fill picture of a canvas object's record, stored alike by image objects (keys "fillImage",
// "fillImageAngle", "fillImageScale") and in text styles (the same keys after "_"): a reference to a file of the
// project's data folder, and the angle and scale the picture is turned by. Main thread.
struct FillImageRecord {
    // Reads the keys after keyPrefix. The picture is read only when mayReadFiles and the reference names one
    // file of the project's data folder; angle and scale only where the record has them.
    static FillImageRecord read(
        const base::Json& record, std::string_view keyPrefix, const std::string& projectId, bool mayReadFiles);

    // Takes the angle and the scale the record has into the object's fields and, when it has either, turns the
    // picture view to match.
    void applyPlacement(double& fillImageAngle, double& fillImageScale, ui::ImageView* fillImageView) const;

    // Null when none is named or it could not be read.
    Ref<gfx::Image> image;
    std::optional<std::string> reference;
    std::optional<double> angle;
    std::optional<double> scale;
};

// Shows a fill picture turned by `angle` (radians) and scaled by `scale`; nothing without a view. The one
// place image objects and texts set their fill picture's transform.
void placeFillImage(ui::ImageView* fillImageView, double angle, double scale);

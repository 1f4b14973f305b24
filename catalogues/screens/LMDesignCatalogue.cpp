/*
 * Turns the design section of a catalogue into canvas formats and carries a picked format through
 * to the editor. A screen reads the base address and the items, then hands a pick to openFormat,
 * which either calls the opener at once or shows the custom size dialog. The dialog's answer comes
 * back through the screen's delegate method and openCustomSize to the same kind of opener. The
 * opener is expected to pass the size through acceptedOrRefused before pushDesignEditor, which
 * does no checking of its own.
 */
#include "catalogues/screens/LMDesignCatalogue.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "shell/CustomCanvasSize.h"
#include "shell/EditorInputs.h"

namespace design_catalogue {

namespace {

    double side(const base::Json& item, std::string_view key)
    {
        auto* value = base::member(item, key);
        if (!value || !value->is_number())
            return 0;
        // The detour through float drops digits a 32-bit value cannot hold, so 0.1 comes back as
        // about 0.10000000149.
        return double(float(value->get<double>()));
    }

} // namespace

std::optional<base::Url> baseURL(const base::Json& catalogue)
{
    auto* cdn = base::member(catalogue, "CDNPath");
    if (!cdn || !cdn->is_string())
        return std::nullopt;
    auto url = base::Url::parse(cdn->get<std::string>());
    if (!url)
        return std::nullopt;
    auto* designs = base::member(catalogue, "DesignTemplates");
    // A missing section or "Path" appends an empty component, so the address still rests on
    // CDNPath alone.
    return url->appendingPathComponent(designs ? base::stringOr(*designs, "Path") : std::string(), true);
}

std::vector<base::Json> items(const base::Json& catalogue)
{
    auto* designs = base::member(catalogue, "DesignTemplates");
    auto* list = designs ? base::member(*designs, "items") : nullptr;
    if (!list || !base::isArrayOfObjects(*list))
        return {};
    return std::vector<base::Json>(list->begin(), list->end());
}

std::optional<std::string> thumbnailURL(const std::optional<base::Url>& base, const base::Json& item)
{
    if (!base)
        return std::nullopt;
    return base->appendingPathComponent(base::stringOr(item, "Thumb")).absoluteString();
}

base::Json designItem(const base::Json& item, const std::optional<base::Url>& base)
{
    auto name = base::stringOr(item, "Name");
    base::Json design = { { "key", name }, { "name", name } };
    auto copy = item;
    if (base) {
        // Dereferencing is fine here because thumbnailURL is empty only when there is no base
        // address.
        design["icon"] = *thumbnailURL(base, item);
        copy["basePath"] = base->absoluteString();
    } else {
        // The entry may bring a "basePath" of its own, which must not pass for the address of this
        // catalogue.
        copy.erase("basePath");
    }
    design["item"] = std::move(copy);
    return design;
}

gfx::Size itemSize(const base::Json& item)
{
    return { side(item, "Width"), side(item, "Height") };
}

bool allowsCustomSize(const base::Json& item)
{
    return base::boolOr(item, "AllowCustom", false);
}

std::optional<gfx::Size> acceptedCanvasSize(gfx::Size size)
{
    double width = size.width;
    double height = size.height;
    // This check also keeps the divisions below away from zero and non-finite sides.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    // Starting from 1.0 means a size is never enlarged. The area ratio goes under a square root
    // because both sides are scaled: an area four times the limit gives 0.5, which halves each
    // side.
    double scale
        = std::min({ 1.0, LMCanvasSizeLimits::kMaxCanvasSide / width, LMCanvasSizeLimits::kMaxCanvasSide / height,
            std::sqrt(LMCanvasSizeLimits::kMaxCanvasArea / (width * height)) });
    auto fit = [scale](double value) {
        // Rounding down keeps the result within the limits, so 100.7 becomes 100. A very thin
        // shape could round to 0, as 0.4 does, and is raised to 1.
        return std::clamp(std::floor(value * scale), 1.0, LMCanvasSizeLimits::kMaxCanvasSide);
    };
    return gfx::Size { fit(width), fit(height) };
}

void showRefusedSize(ui::ViewController& screen)
{
    auto alert = ui::AlertController::create(std::string(kSorryTitle), std::string(kNoSizeMessage));
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    screen.present(alert, true);
}

std::optional<gfx::Size> acceptedOrRefused(gfx::Size size, ui::ViewController* host)
{
    auto accepted = acceptedCanvasSize(size);
    // Without a host the refusal is silent, and the caller learns of it only from the empty
    // result.
    if (!accepted && host)
        showRefusedSize(*host);
    return accepted;
}

void openFormat(const base::Json& item, const std::optional<base::Url>& base, ui::ViewController* host,
    WeakRef<LMCustomeCanvasSizeVCDelegate> sizeDelegate, const DesignOpener& open)
{
    // A fixed format calls `open` before this function returns. On the custom path `open` is not
    // called at all, and the chosen size reaches `sizeDelegate` later.
    if (!allowsCustomSize(item)) {
        open(designItem(item, base), itemSize(item));
        return;
    }
    if (host)
        shell::presentCustomCanvasSizeDialog(*host, std::move(sizeDelegate));
}

void openCustomSize(gfx::Size size, const DesignOpener& open)
{
    if (size.width <= 0 || size.height <= 0)
        return;
    // The size is passed on unshrunk; fitting it to the editor's limits is left to the opener.
    open(shell::AppData::customCanvasSize(true, size.width, size.height), size);
}

void pushDesignEditor(ui::NavigationController& navigation, const base::Json& designItem, gfx::Size acceptedSize)
{
    shell::LMEditorInputs inputs;
    inputs.editMode = shell::LM_MODE::_DESIGN;
    // The item can still hold its catalogue "Width" and "Height", which may be larger than the
    // accepted size passed beside it.
    inputs.canvasSize = acceptedSize;
    inputs.designItem = designItem;
    shell::AppData::shared().openEditorWithInputs(inputs, &navigation);
}

} // namespace design_catalogue

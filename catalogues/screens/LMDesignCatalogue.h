#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Size.h"

class LMCustomeCanvasSizeVCDelegate;
namespace ui {
class NavigationController;
class ViewController;
}

// The "DesignTemplates" section of a catalogue (canvas formats), the design item a pick hands the editor,
// and the sizes a new or resized design may take. Main thread for the alert; the rest is pure.
namespace design_catalogue {

// The title of the alert for a size no canvas can take.
inline constexpr const char* kSorryTitle = "Sorry";
inline constexpr const char* kNoSizeMessage = "This canvas size cannot be opened.";

// CDNPath with DesignTemplates.Path appended; none when CDNPath is not text that parses as a URL.
std::optional<base::Url> baseURL(const base::Json& catalogue);
// The formats, when "items" is a list of dictionaries only; else none.
std::vector<base::Json> items(const base::Json& catalogue);
std::optional<std::string> thumbnailURL(const std::optional<base::Url>& base, const base::Json& item);
// {"key", "name": the item's "Name", "icon": the thumbnail address, "item": the item with "basePath"};
// "icon" and "basePath" stay out without a base address.
base::Json designItem(const base::Json& item, const std::optional<base::Url>& base);
// "Width" and "Height" as numbers read as 32-bit floats; 0 for a side that is missing or not a number.
gfx::Size itemSize(const base::Json& item);
bool allowsCustomSize(const base::Json& item);

// The size a design opens at: none for a side of 0 or less (or not a number); a size past the editor's
// image limits shrinks, keeping its shape, until each side and the area fit, in whole points.
std::optional<gfx::Size> acceptedCanvasSize(gfx::Size);
// The "Sorry" alert for a size that was refused, presented from `screen`.
void showRefusedSize(ui::ViewController& screen);
// The size a design opens at, as acceptedCanvasSize; none with the refusal alert over `host` (when there is
// one) for a size that was refused.
std::optional<gfx::Size> acceptedOrRefused(gfx::Size, ui::ViewController* host);

// Opens a design item at its natural size.
using DesignOpener = std::function<void(const base::Json& designItem, gfx::Size)>;
// A picked format: the custom-size dialog over `host` (none: nothing) for one that lets the user pick the size,
// which answers `sizeDelegate`; else `open` with the format's design item and size.
void openFormat(const base::Json& item, const std::optional<base::Url>& base, ui::ViewController* host,
    WeakRef<LMCustomeCanvasSizeVCDelegate> sizeDelegate, const DesignOpener& open);
// The size the custom-size dialog gave: `open` with a custom canvas of it; nothing for a side of 0 or less.
void openCustomSize(gfx::Size, const DesignOpener& open);
// Pushes the editor on a new design of `designItem` at `size` already accepted by acceptedCanvasSize.
void pushDesignEditor(ui::NavigationController&, const base::Json& designItem, gfx::Size acceptedSize);

} // namespace design_catalogue

#pragma once

#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

class LMDocumentRegistry;
class CanvasDocumentHost;

// The canvas border's operations on top of the frame layers: the lines, the corner radius and the frame
// image from the border catalogue, and their two document records, the "customBorder" section and the
// "BorderContainer" stage child. No undo records. Main thread.
namespace canvas_border {

// Back to no lines, no radius and no frame image (the stored file and record id stay).
void removeBorder(CanvasDocumentHost&);
bool hasBorder(const CanvasDocumentHost&);
// Loads the frame image from a catalogue address (a bundle file or https) through the image downloader,
// under the progress HUD; the canvas shows no frame image until it has arrived. Other addresses load nothing.
void setBorderImageUrl(CanvasDocumentHost&, const std::optional<std::string>& url);
// A frame image, at most kMaximumFrameSide pixels on its longer side.
void setBorderImage(CanvasDocumentHost&, Ref<gfx::Image>);
inline constexpr int kMaximumFrameSide = 4096;

base::Json customBorderInfo(const CanvasDocumentHost&, bool isLocal);
void importCustomBorder(CanvasDocumentHost&, const base::Json& record);
base::Json exportBorderContainer(CanvasDocumentHost&, const std::string& projectId, bool isLocal);
void importBorderContainer(CanvasDocumentHost&, const std::string& projectId, const base::Json& container);

// Whether a document's frame-image "dataUrl" may be loaded, and how: a file of the project's data folder or
// a web address; anything else (absolute paths, "..", other folders, other schemes) is refused.
enum class FrameSource { refused, projectFile, web };
FrameSource frameSourceKind(std::string_view dataUrl);

// Installs both records in the registry; they stay while the registrations live.
base::HookRegistrations installDocumentRecords(LMDocumentRegistry&);

} // namespace canvas_border

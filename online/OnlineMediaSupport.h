#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/ui/Forward.h"
#include "shell/AlertRequest.h"

class LMPhotoChooser;

namespace gfx {
class Image;
}
namespace shell {
struct LMAssetList;
}

namespace ui {
class CollectionView;
class NavigationController;
class ViewController;
}

// What the online picture screens and rows share: their alerts, checked downloads, the one-pick-at-a-time
// gate, numbered catalogue addresses and the way back to the photo chooser. Main thread.
namespace onlinemedia {

// Through the web-service environment's presenter (which tests replace), else the toolkit's alert.
void presentAlert(ui::ViewController* screen, shell::AlertRequest);
// "Loading GIF Data Failed!" with "OK" and no message.
shell::AlertRequest gifLoadFailedAlert();
// "Failed!" / "Can not get image now. Try again!" / "OK".
shell::AlertRequest imageLoadFailedAlert();

// What a download must bring to be handed on.
enum class Payload {
    Gif,
    Image,
    Video,
};
// A 2xx status and a non-empty body; GIF bytes must also start with the GIF signature. Anything else (an
// error page, an empty answer, a picture that is not a GIF) is a failed download.
bool isAcceptableBody(Payload, int status, std::string_view body);

// Fetches the address (a web address, or a file of the app bundle) and calls back later on the main queue
// with the body, or none when the download failed or was refused.
using DataCompletion = std::function<void(std::optional<std::string>)>;
void fetch(const std::optional<base::Url>&, Payload, DataCompletion);
// Fetches an MP4 into the app's temporary video file; calls back on the main queue with its URL or none.
void downloadGifVideo(const std::optional<base::Url>&, std::function<void(std::optional<base::Url>)>);

// One picked item travels at a time: while its download runs (the HUD is up) further picks are ignored,
// so a second pick cannot replace the temporary video the first editor reads.
class PickGate {
public:
    // False while another pick is in flight.
    static bool begin();
    static void end();
    static bool isBusy();
};

// A loaded thumbnail's size kept in its list; when that changed an item's size, the grid lays out again.
void keepThumbnailSize(shell::LMAssetList&, const std::string& address, const gfx::Image&, ui::CollectionView* grid);

// Grids of a screen that is going stop asking it: their data source, delegate and waterfall layout delegate
// are cleared.
void detachGrids(std::initializer_list<WeakRef<ui::CollectionView>>);

// The grids' columns: 2 on a phone, 4 on a pad.
std::size_t columnCount();

// The screen that shows a view and its navigation controller (null when none).
ui::ViewController* hostScreen(const ui::View&);
ui::NavigationController* hostNavigation(const ui::View&);
// The lowest screen of the stack that is a photo chooser.
LMPhotoChooser* photoChooserIn(ui::NavigationController*);

// A numbered picture's file name: prefix, the number zero-padded to `digits` (never cut), "." and extension.
std::string numberedFileName(std::string_view prefix, std::int64_t digits, std::int64_t number, std::string_view ext);
// The integer under the key when it is a JSON number, else the fallback.
std::int64_t integerOr(const base::Json*, std::string_view key, std::int64_t fallback);
// The text under the key when it is a JSON string, else the fallback.
std::string textOr(const base::Json*, std::string_view key, std::string_view fallback);
// A catalogue count made safe to list: negative counts give 0, absurd ones are held to kMaximumItemCount.
inline constexpr std::int64_t kMaximumItemCount = 10000;
std::int64_t clampedItemCount(std::int64_t);

} // namespace onlinemedia

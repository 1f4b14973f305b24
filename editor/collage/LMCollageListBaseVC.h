#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// What an editing screen below a collage list offers it: taking another layout for its canvas.
class LMCollageLayoutReceiver {
public:
    virtual ~LMCollageLayoutReceiver() = default;
    virtual void changeCollageLayout(const base::Json& collageInfo) = 0;
};

// Where the collage files of one catalogue item are.
struct LMCollageAddresses {
    std::string svg;
    std::string background;
};

// The base of the collage list screens: the one operation that opens a layout (its collage information,
// the layout SVG from the disk store or the web, then the editor) and the addresses of the catalogue's files.
// Main thread.
class LMCollageListBaseVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "Collage";

    // A new list of the class registered under `identifier` (the class's own name) on "Collage", or null.
    template<typename T> static Ref<T> instantiate(std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        return storyboard ? storyboard->instantiate<T>(identifier) : nullptr;
    }

    bool fromChangeLayoutFlag { false };
    std::optional<base::Url> collageBaseURL;

    // Makes the editing screen for a new collage from its information; installed by the editing screen when
    // it registers (the list hands the screen to its navigation controller).
    using CollageEditorFactory = base::Hook<Ref<ui::ViewController>(const base::Json& collageInfo)>;
    static CollageEditorFactory& collageEditorFactory();

    // The item number zero-padded to `digits` (0 and 1 pad nothing).
    static std::string itemNumberText(int number, int digits);
    // The layout and background addresses: base text + "Path" + prefix + number + ".svg" / ".png", joined as
    // text (the catalogue supplies the separators).
    static LMCollageAddresses collageAddresses(const base::Url& baseURL, int index, const base::Json* categoryInfo);
    static std::optional<base::Url> collageThumbnailURL(
        int index, const base::Json* categoryInfo, const std::optional<base::Url>& baseURL);
    // The collage information of an item, without its "SVG_DATA".
    static base::Json collageInfo(int index, const base::Json* categoryInfo, const LMCollageAddresses&);
    // A catalogue's base address: "CDNPath" with the catalogue's "Path" as a path component.
    static std::optional<base::Url> catalogueBaseURLForTesting(
        const base::Json& assets, const std::string& catalogueKey);

    // Opens the item (1-based) of the category: the editor, or the alert "Cannot load collage layout. Try
    // again later" when the layout cannot be had.
    void openCollage(int index, const base::Json* categoryInfo);
    // The one way a layout is fetched, for the lists and the home's featured row alike: the HUD, the layout SVG
    // from the disk store or the web (only a 2xx answer holding an SVG is kept), then `open` with the
    // information completed by "SVG_DATA", or the alert on `presenter`. Nothing happens once the presenter is
    // gone.
    using OpenLayout = std::function<void(ui::ViewController& presenter, const base::Json& collageInfo)>;
    static void openCollage(const std::string& svgAddress, base::Json collageInfo,
        const WeakRef<ui::ViewController>& presenter, OpenLayout open);
    void pushEditor(const base::Json& collageInfo);
    void returnToEditor(const base::Json& collageInfo);
};

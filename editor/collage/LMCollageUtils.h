#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Expected.h"

namespace net {
struct Response;
}

// Collage layout SVGs from the web, kept in the image cache's disk store under the layout's absolute address so
// that a layout opens again without the network. Main thread, except where noted.
class LMCollageUtils {
public:
    // Layout documents larger than this are not collage layouts; the download stops there.
    static constexpr std::size_t kMaximumLayoutBytes = 4 * 1024 * 1024;

    using Completion = std::function<void(bool success, std::optional<std::string> data)>;

    // The completion of a layout download (any thread): only a 2xx answer whose body is an SVG document is
    // stored under the key and passed on; anything else completes without data. The completion runs on the
    // main queue.
    static void storeSVGData(const base::Expected<net::Response>&, const std::string& key, Completion);

    // The layout at the address: a file of the app bundle read in place, the disk store's copy at once when it
    // has one, else a download through storeSVGData. Any other address completes at once without data.
    static void loadSVG(const std::string& address, Completion);

    // The layout file of the app bundle that the file URL names, read in place (at once, on the calling thread);
    // none for an address outside the bundle or a file that is no SVG document.
    static std::optional<std::string> bundleLayout(const std::string& address);

    // True for bytes that hold an SVG document (an <svg> root after an optional XML prologue).
    static bool isSvgDocument(std::string_view bytes);
};

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"
#include "platform/net/Forward.h"

namespace kit {

class ImageCache;

// Handed out for each load so a reused cell can call off the load it no longer shows. Thread-safe.
class ImageLoadToken {
public:
    // After cancel() returns on the main thread, the load's completion never runs.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    void attachTask(Ref<net::DataTask>);

private:
    std::atomic<bool> m_cancelled { false };
    std::mutex m_mutex;
    // Weak: the task's completion holds this token (and what the caller's completion holds, a cell's spinner),
    // so a strong hold here would keep both alive for good once the completion is dropped unrun. The session
    // keeps a running task.
    std::weak_ptr<net::DataTask> m_task;
};

// Loads images by URL through the ImageCache: memory first, then disk, then the network (or, for a file URL,
// the file under the configured local root). Only answers with
// a 2xx status whose body decodes as an image are stored, so failures never leave a cache entry; answers a
// service inside the app gives (net::LocalService) are kept in memory only, as files of the local root are. Bodies
// are size-limited before decoding; SVG documents, once SVG decoding is on, are rendered at their own size or
// at a pixel size the caller asks for, within a pixel limit. Decoding and SVG drawing run off the main thread;
// completions run on the main queue. Thread-safe.
class ImageDownloader {
public:
    // The image, or null with the reason, and the URL that was asked for ("" for none).
    using Completion = std::function<void(Ref<gfx::Image>, std::optional<base::Error>, const std::string& url)>;

    struct Configuration {
        std::size_t maximumDownloadBytes { 32 * 1024 * 1024 };
        // Largest SVG rendering, in pixels.
        std::int64_t svgPixelLimit { 4096 * 4096 };
        double timeoutSeconds { 60 };
    };

    // Both must outlive the downloader.
    ImageDownloader(ImageCache&, net::Session&, Configuration);
    ImageDownloader(ImageCache&, net::Session&);
    static ImageDownloader& shared();

    // Stands in for adding the SVG coder to the cache's decoders.
    void setSvgDecodingEnabled(bool enabled) { m_svgDecodingEnabled = enabled; }
    // Files under this folder are read from disk when a file URL names them (the app bundle's catalogue
    // pictures); other file URLs fail. Empty (the default) reads no file. Set before the first load.
    void setLocalRoot(std::filesystem::path root) { m_localRoot = std::move(root); }

    // A missing or empty URL completes with an InvalidArgument error.
    Ref<ImageLoadToken> loadImage(const std::optional<std::string>& url, Completion);
    // The same with an SVG document drawn to fill svgPixelSize (its own aspect ratio kept inside that box),
    // so a thumbnail is drawn sharp at the size it is shown instead of at the document's size; an empty size
    // means the document's own size. Raster images come at their own size. Each size is kept in memory on its
    // own, while the downloaded bytes are stored on disk once.
    Ref<ImageLoadToken> loadImage(const std::optional<std::string>& url, gfx::IntSize svgPixelSize, Completion);

    // The bytes behind the URL (an animated GIF, say): the disk entry, or else a download that is stored
    // when it decodes as an image. Completes on the main queue with the bytes or the reason.
    using DataCompletion = std::function<void(base::Expected<std::string>, const std::string& url)>;
    Ref<ImageLoadToken> loadImageData(const std::string& url, DataCompletion);

    // The disk entry for the URL, or else a blocking download that is stored when it decodes. For the few
    // callers that wait on purpose; never on the main thread while it must keep drawing.
    base::Expected<Ref<gfx::Image>> loadImageSynchronously(const std::string& url);

    // Bytes to image: raster formats by their first bytes, SVG by its markup (when enabled).
    base::Expected<Ref<gfx::Image>> decode(std::string_view bytes) const;
    base::Expected<Ref<gfx::Image>> decode(std::string_view bytes, gfx::IntSize svgPixelSize) const;
    // The memory entry of one drawing of the URL: the URL itself for the own size.
    static std::string memoryKey(const std::string& url, gfx::IntSize svgPixelSize);
    static bool looksLikeSvg(std::string_view bytes);

private:
    // The bytes of a file URL inside localRoot; an error for any other file URL, none for a web URL.
    std::optional<base::Expected<std::string>> readLocalFile(const std::string& url) const;
    // The disk cache's copy of a web answer; none for answers made inside the app.
    std::optional<std::string> diskCopy(const std::string& url);
    void loadFromDiskOrNetwork(const std::string& url, gfx::IntSize svgPixelSize, Ref<ImageLoadToken>, Completion);
    void download(const std::string& url, gfx::IntSize svgPixelSize, Ref<ImageLoadToken>, Completion);
    base::Expected<Ref<gfx::Image>> acceptDownload(
        const std::string& url, gfx::IntSize svgPixelSize, base::Expected<net::Response>);
    static void deliver(Ref<ImageLoadToken>, Completion, Ref<gfx::Image>, std::optional<base::Error>, std::string url);

    ImageCache& m_cache;
    net::Session& m_session;
    Configuration m_configuration;
    std::atomic<bool> m_svgDecodingEnabled { false };
    std::filesystem::path m_localRoot;
};

} // namespace kit

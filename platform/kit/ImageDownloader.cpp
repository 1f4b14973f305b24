/*
 * Fetches images by URL, decodes them and returns them with a token that can call the load off.
 * loadImage answers from the memory cache or moves to the global queue, where
 * loadFromDiskOrNetwork tries a local file, then the disk copy, then download. Network answers
 * from the asynchronous and the blocking paths meet in acceptDownload, which checks, decodes and
 * stores them in that order. The paths share the cache through two keys: the URL's key for bytes
 * on disk and memoryKey for decoded images in memory. The token's flag is read again whenever a
 * load changes queues.
 */
#include "platform/kit/ImageDownloader.h"

#include <span>

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/gfx/Size.h"
#include "platform/kit/ImageCache.h"
#include "platform/net/DataTask.h"
#include "platform/net/LocalService.h"
#include "platform/net/Session.h"

namespace kit {

namespace {

    // A view of the same bytes, not a copy: the text must outlive the span.
    std::span<const std::uint8_t> bytesOf(std::string_view text)
    {
        return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
    }

    // How far into a document the <svg> element is looked for, past an XML declaration, comments and a
    // doctype.
    constexpr std::size_t kSvgSniffBytes = 4096;

} // namespace

// The flag is set before the lock is taken, so no task slips through when attachTask runs at the
// same moment. If attachTask stored its task earlier, the task is found here; if it gets the lock
// after the flag is set, it cancels the task itself. With the flag set last, a task attached in
// between would run on.
void ImageLoadToken::cancel()
{
    m_cancelled = true;
    Ref<net::DataTask> task;
    {
        std::lock_guard lock(m_mutex);
        task = m_task.lock();
        m_task.reset();
    }
    // Cancelled outside the lock, so nothing the task does in cancel() can wait on m_mutex while
    // this thread holds it.
    if (task)
        task->cancel();
}

void ImageLoadToken::attachTask(Ref<net::DataTask> task)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_cancelled) {
            m_task = task;
            return;
        }
    }
    // The token was cancelled before the task existed, so cancel() had nothing to stop and the
    // late task is called off here.
    task->cancel();
}

ImageDownloader::ImageDownloader(ImageCache& cache, net::Session& session, Configuration configuration)
    : m_cache(cache)
    , m_session(session)
    , m_configuration(configuration)
{
}

ImageDownloader::ImageDownloader(ImageCache& cache, net::Session& session)
    : ImageDownloader(cache, session, Configuration {})
{
}

ImageDownloader& ImageDownloader::shared()
{
    // The lambda runs once, even when several threads ask first, so the local root is set before
    // anyone gets the instance. m_localRoot has no lock of its own.
    static ImageDownloader& downloader = []() -> ImageDownloader& {
        static ImageDownloader instance(ImageCache::shared(), net::Session::shared());
        instance.setLocalRoot(base::Bundle::main().resourcePath());
        return instance;
    }();
    return downloader;
}

// Skips leading white space and the bytes of a UTF-8 byte order mark, then wants a '<' and a whole
// "<svg" inside the sniffed head: one that starts at byte 4094 is cut by the limit and not found.
// Empty or blank input is no SVG. This looks at the markup only; whether the document can be drawn
// is left to gfx::renderSvg.
bool ImageDownloader::looksLikeSvg(std::string_view bytes)
{
    std::string_view head = bytes.substr(0, kSvgSniffBytes);
    auto start = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string_view::npos || head[start] != '<')
        return false;
    return head.find("<svg") != std::string_view::npos;
}

base::Expected<Ref<gfx::Image>> ImageDownloader::decode(std::string_view bytes) const
{
    return decode(bytes, gfx::IntSize {});
}

// Once the first bytes match a raster format, that decoder's result is final, errors included. SVG
// is considered only for bytes sniffed as Unknown.
base::Expected<Ref<gfx::Image>> ImageDownloader::decode(std::string_view bytes, gfx::IntSize svgPixelSize) const
{
    if (gfx::sniffImageFormat(bytesOf(bytes)) != gfx::ImageFormat::Unknown)
        return gfx::decodeImage(bytesOf(bytes));
    if (m_svgDecodingEnabled && looksLikeSvg(bytes)) {
        // Stays at its default when no size was asked for, which stands for the document's own
        // size.
        gfx::Size target;
        if (!svgPixelSize.isEmpty())
            target = gfx::Size { static_cast<double>(svgPixelSize.width), static_cast<double>(svgPixelSize.height) };
        return gfx::renderSvg(bytesOf(bytes), target, m_configuration.svgPixelLimit);
    }
    return base::makeError(base::ErrorCode::Decode, "the data is not an image");
}

// A sized drawing gets the URL's key plus a suffix, so drawings of 64 by 64 and 128 by 128 pixels
// of one SVG sit side by side in memory.
std::string ImageDownloader::memoryKey(const std::string& url, gfx::IntSize svgPixelSize)
{
    std::string key = ImageCache::cacheKey(url);
    if (svgPixelSize.isEmpty())
        return key;
    // A line break cannot be part of a URL, so no address can name another one's drawing.
    return key + "\n@" + svgPixelSize.toString();
}

Ref<ImageLoadToken> ImageDownloader::loadImage(const std::optional<std::string>& url, Completion completion)
{
    return loadImage(url, gfx::IntSize {}, std::move(completion));
}

// Only the memory lookup runs on the caller's thread. A missing URL and a memory hit go through
// deliver too, so a caller on the main thread has the token before the completion runs.
Ref<ImageLoadToken> ImageDownloader::loadImage(
    const std::optional<std::string>& url, gfx::IntSize svgPixelSize, Completion completion)
{
    auto token = std::make_shared<ImageLoadToken>();
    if (!url || url->empty()) {
        deliver(token, std::move(completion), nullptr, base::makeError(base::ErrorCode::InvalidArgument, "no URL"), "");
        return token;
    }
    if (svgPixelSize.isEmpty())
        svgPixelSize = {};
    if (auto image = m_cache.imageFromMemory(memoryKey(*url, svgPixelSize))) {
        deliver(token, std::move(completion), std::move(image), std::nullopt, *url);
        return token;
    }
    // The URL is copied because the caller's string may be gone when the block runs. The block
    // holds a plain this, so the downloader must outlive its queued loads.
    base::DispatchQueue::global().async(
        [this, url = *url, svgPixelSize, token, completion = std::move(completion)]() mutable {
            loadFromDiskOrNetwork(url, svgPixelSize, std::move(token), std::move(completion));
        });
    return token;
}

// No value means that the URL does not parse or is no file URL, and lets the caller go on to the
// cache and the network. Otherwise the result is the file's bytes or an error.
std::optional<base::Expected<std::string>> ImageDownloader::readLocalFile(const std::string& url) const
{
    auto parsed = base::Url::parse(url);
    if (!parsed || !parsed->isFileUrl())
        return std::nullopt;
    auto notReadable = base::makeError(base::ErrorCode::InvalidArgument, "not a file of the local root", url);
    if (m_localRoot.empty())
        return base::Expected<std::string>(notReadable);
    // Compares the paths as text, without touching the disk. With the root /app/res,
    // /app/res/img/a.png becomes img/a.png, while /app/x.png becomes ../x.png; resolveInside then
    // has to place the result within the root. An empty result means that no relative path exists.
    auto relative = std::filesystem::path(parsed->path()).lexically_relative(m_localRoot);
    auto inside = base::Paths::resolveInside(m_localRoot, relative);
    if (relative.empty() || !inside)
        return base::Expected<std::string>(notReadable);
    // Local files obey the same size limit as downloads.
    return base::readFile(*inside, m_configuration.maximumDownloadBytes);
}

std::optional<std::string> ImageDownloader::diskCopy(const std::string& url)
{
    // Answers made inside the app are never written (see acceptDownload): a copy an older version left is stale,
    // and looking costs a digest of the URL and a file lookup for each of the home's pictures as it launches.
    if (net::LocalService::servesRequest(net::Request::get(url)))
        return std::nullopt;
    return m_cache.diskData(ImageCache::cacheKey(url));
}

void ImageDownloader::loadFromDiskOrNetwork(
    const std::string& url, gfx::IntSize svgPixelSize, Ref<ImageLoadToken> token, Completion completion)
{
    // A load called off while it waited in the queue does no work, and its completion is dropped
    // unrun.
    if (token->isCancelled())
        return;
    std::string drawingKey = memoryKey(url, svgPixelSize);
    // Local files are already on disk: decoded each time, kept only in memory.
    if (auto local = readLocalFile(url)) {
        base::Expected<Ref<gfx::Image>> image
            = local->hasValue() ? decode(local->value(), svgPixelSize) : local->error();
        if (image.hasValue()) {
            m_cache.storeImageInMemory(image.value(), drawingKey);
            deliver(std::move(token), std::move(completion), image.value(), std::nullopt, url);
        } else {
            deliver(std::move(token), std::move(completion), nullptr, image.error(), url);
        }
        // A file URL ends here even when it failed; it is not tried on the network.
        return;
    }
    std::string key = ImageCache::cacheKey(url);
    if (auto bytes = diskCopy(url)) {
        // The disk holds the bytes as they were downloaded, so an SVG is drawn anew here at the
        // size asked for.
        auto image = decode(*bytes, svgPixelSize);
        if (image.hasValue()) {
            m_cache.storeImageInMemory(image.value(), drawingKey);
            deliver(std::move(token), std::move(completion), image.value(), std::nullopt, url);
            return;
        }
        // A damaged entry would fail every later load too; fetch the image again instead.
        m_cache.removeEntry(key);
    }
    download(url, svgPixelSize, std::move(token), std::move(completion));
}

void ImageDownloader::download(
    const std::string& url, gfx::IntSize svgPixelSize, Ref<ImageLoadToken> token, Completion completion)
{
    auto request = net::Request::get(url);
    request.maximumResponseBytes = m_configuration.maximumDownloadBytes;
    request.timeoutSeconds = m_configuration.timeoutSeconds;
    // Decoding is heavy, so the answer is handled on the global queue and only the result goes to main.
    auto task = m_session.dataTask(
        std::move(request),
        [this, url, svgPixelSize, token, completion = std::move(completion)](
            base::Expected<net::Response> answer) mutable {
            // An answer that comes in after cancel() is neither decoded nor stored. A load
            // cancelled later than this still fills the cache, and only its completion is dropped,
            // in deliver.
            if (token->isCancelled())
                return;
            auto image = acceptDownload(url, svgPixelSize, std::move(answer));
            if (image.hasValue())
                deliver(token, std::move(completion), image.value(), std::nullopt, url);
            else
                deliver(token, std::move(completion), nullptr, image.error(), url);
        },
        &base::DispatchQueue::global());
    // Attached before resume(), so cancel() can reach the task from the moment it runs.
    token->attachTask(task);
    task->resume();
}

// Used by each path that asks the network. A transport error, a status other than success and a
// body that does not decode each return before anything is stored, so an error page with status
// 404 fails even if its body is a picture.
base::Expected<Ref<gfx::Image>> ImageDownloader::acceptDownload(
    const std::string& url, gfx::IntSize svgPixelSize, base::Expected<net::Response> answer)
{
    if (!answer.hasValue())
        return answer.error();
    const auto& response = answer.value();
    if (!response.isSuccess()) {
        return base::makeError(
            base::ErrorCode::Network, "the image server answered with status " + std::to_string(response.statusCode));
    }
    ASSIGN_OR_RETURN(auto image, decode(response.body, svgPixelSize));
    // A failed disk write only costs a later download; the image itself is fine. An answer made inside the app
    // (the bundle's content) is made again as cheaply as a copy is read back, so none is written (and synced).
    if (!net::LocalService::servesRequest(net::Request::get(url)))
        (void)m_cache.storeDataToDisk(response.body, ImageCache::cacheKey(url));
    // Reached for answers made inside the app too, so a later load can find the image without
    // asking the service again.
    m_cache.storeImageInMemory(image, memoryKey(url, svgPixelSize));
    return image;
}

// The memory cache is not asked, since it holds decoded images and not their bytes. Local and disk
// bytes are passed on as they are; a download is decoded first, as a check.
Ref<ImageLoadToken> ImageDownloader::loadImageData(const std::string& url, DataCompletion completion)
{
    auto token = std::make_shared<ImageLoadToken>();
    // The call moves the completion and the URL out of this lambda, so one copy of it serves for a
    // single delivery.
    auto deliverData = [token, completion = std::move(completion), url](base::Expected<std::string> data) mutable {
        base::DispatchQueue::main().async(
            [token, completion = std::move(completion), data = std::move(data), url = std::move(url)]() mutable {
                if (!token->isCancelled() && completion)
                    completion(std::move(data), url);
            });
    };
    if (url.empty()) {
        deliverData(base::makeError(base::ErrorCode::InvalidArgument, "no URL"));
        return token;
    }
    base::DispatchQueue::global().async([this, url, token, deliverData = std::move(deliverData)]() mutable {
        if (token->isCancelled())
            return;
        if (auto local = readLocalFile(url)) {
            deliverData(std::move(*local));
            return;
        }
        if (auto bytes = diskCopy(url)) {
            deliverData(std::move(*bytes));
            return;
        }
        auto request = net::Request::get(url);
        request.maximumResponseBytes = m_configuration.maximumDownloadBytes;
        request.timeoutSeconds = m_configuration.timeoutSeconds;
        auto task = m_session.dataTask(
            std::move(request),
            [this, url, token, deliverData](base::Expected<net::Response> answer) mutable {
                if (token->isCancelled())
                    return;
                // Copied first, because acceptDownload takes over the answer and gives back only
                // the image.
                std::string body = answer.hasValue() ? answer.value().body : std::string();
                auto image = acceptDownload(url, gfx::IntSize {}, std::move(answer));
                if (!image.hasValue()) {
                    deliverData(image.error());
                    return;
                }
                deliverData(std::move(body));
            },
            &base::DispatchQueue::global());
        token->attachTask(task);
        task->resume();
    });
    return token;
}

// Works on the calling thread and has no token, so the load cannot be called off. Its plain cache
// key is what memoryKey gives for an empty size, so it shares memory entries with loadImage.
base::Expected<Ref<gfx::Image>> ImageDownloader::loadImageSynchronously(const std::string& url)
{
    if (url.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "no URL");
    std::string key = ImageCache::cacheKey(url);
    if (auto image = m_cache.imageFromMemory(key))
        return image;
    if (auto bytes = diskCopy(url)) {
        auto image = decode(*bytes);
        if (image.hasValue()) {
            m_cache.storeImageInMemory(image.value(), key);
            return image;
        }
        m_cache.removeEntry(key);
    }
    auto request = net::Request::get(url);
    request.maximumResponseBytes = m_configuration.maximumDownloadBytes;
    request.timeoutSeconds = m_configuration.timeoutSeconds;
    return acceptDownload(url, gfx::IntSize {}, m_session.sendSynchronously(request));
}

void ImageDownloader::deliver(Ref<ImageLoadToken> token, Completion completion, Ref<gfx::Image> image,
    std::optional<base::Error> error, std::string url)
{
    base::DispatchQueue::main().async([token = std::move(token), completion = std::move(completion),
                                          image = std::move(image), error = std::move(error), url = std::move(url)] {
        // The flag is read on the main queue right before the call. A cancel() on the main thread
        // therefore comes either before this block, which then does nothing, or after it.
        if (!token->isCancelled() && completion)
            completion(image, error, url);
    });
}

} // namespace kit

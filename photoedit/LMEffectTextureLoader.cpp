/*
 * Finds, fetches and keeps the pictures that effect steps name, answering through completions. A
 * name is checked, escaped and joined to a base address, which comes from a remote setting or,
 * failing that, from the bundled catalogue. The resulting address is the key for both the picture
 * cache and the table of running loads, so requests for one picture share a single fetch. A load
 * ends through finish, either with the fetched picture or with null on failure or timeout, and
 * whichever comes second is ignored. The tables have no lock; bundle files are read on another
 * queue, but their results return to the main one.
 */
#include "photoedit/LMEffectTextureLoader.h"

#include <algorithm>
#include <span>

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/PercentEncoding.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/net/Session.h"
#include "shell/AppData.h"

namespace {

// Enough for every texture and border picture of a catalogue; past that an entry makes room.
constexpr std::size_t kMaximumCachedPictures = 48;

// A name has to stay a single path segment below the base, so separators, "..", query and fragment
// marks and control characters are refused, as is an empty name.
bool isRefusedName(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos
        || name.find('?') != std::string_view::npos || name.find('#') != std::string_view::npos)
        return true;
    return std::any_of(name.begin(), name.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Everything but letters, digits and "-._~" escaped, so the name stays one path segment whatever it holds.
std::string encodedSegment(std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string segment;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            segment += c;
            continue;
        }
        // Each byte is escaped by itself, high half first: a space (0x20) becomes "%20". A percent
        // sign is escaped as well, so a name holding "%2F" turns into "%252F" and is not read as a
        // slash.
        segment += '%';
        segment += kHex[byte >> 4];
        segment += kHex[byte & 0xF];
    }
    return segment;
}

// Reads a picture of the app bundle off the main thread; anything outside the bundle is not read.
void fetchBundleFile(const base::Url& url, std::size_t maximumBytes, LMEffectTextureLoader::Completion completion)
{
    auto bundle = base::Bundle::main().resourcePath();
    // The path is made relative to the bundle and then resolved inside it again, so a path that
    // leads out through ".." yields no file. An empty result means the two paths have no relative
    // form.
    auto relative = std::filesystem::path(url.path()).lexically_relative(bundle);
    auto inside = relative.empty() ? std::nullopt : base::Paths::resolveInside(bundle, relative);
    if (!inside) {
        base::log("Effect picture is not a file of the app bundle: ", url.absoluteString());
        // Even a refusal is posted to the main queue, so this function never calls the completion
        // before it returns.
        base::DispatchQueue::main().async([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    base::DispatchQueue::global().async([path = *inside, maximumBytes, completion = std::move(completion)]() mutable {
        Ref<gfx::Image> picture;
        if (auto bytes = base::readFile(path, maximumBytes); bytes.hasValue()) {
            auto& text = bytes.value();
            auto decoded = gfx::decodeImage(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
            if (decoded.hasValue())
                picture = decoded.value();
        }
        // A file that cannot be read, is over the size limit or does not decode arrives here as
        // null, the same as a refusal.
        base::DispatchQueue::main().async(
            [completion = std::move(completion), picture = std::move(picture)] { completion(picture); });
    });
}

kit::ImageDownloader& textureDownloader(double timeoutSeconds, std::size_t maximumBytes)
{
    static kit::ImageDownloader downloader(kit::ImageCache::shared(), net::Session::shared(),
        kit::ImageDownloader::Configuration { maximumBytes, 4096 * 4096, timeoutSeconds });
    return downloader;
}

} // namespace

namespace {

// The app's textures: under the remote configuration's base, else the bundle catalogue's effects folder.
class AppTextureSource final : public LMEffectTextureLoader::Source {
public:
    std::optional<base::Url> baseURL() const override
    {
        std::optional<base::Url> fallback;
        // Read anew on each call, so a changed setting or catalogue takes effect with the next
        // picture address.
        if (auto& assets = shell::AppData::shared().assetsJsonObj())
            fallback = LMEffectTextureLoader::catalogueEffectsURL(*assets);
        return LMEffectTextureLoader::baseURLFromSetting(
            cloud::RemoteConfig::shared().stringValue(LMEffectTextureLoader::kBaseURLSettingKey), fallback);
    }
};

} // namespace

// One running fetch: everyone waiting for it and the timer that limits it. The object's identity
// also tells this fetch from a later one for the same address.
struct LMEffectTextureLoader::Pending {
    std::vector<Completion> completions;
    std::optional<base::TimerId> timer;
};

LMEffectTextureLoader::LMEffectTextureLoader(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

void LMEffectTextureLoader::fetchBundleFileOrDownload(const base::Url& url, FetchLimits limits, Completion completion)
{
    if (url.isFileUrl()) {
        fetchBundleFile(url, limits.maximumBytes, std::move(completion));
        return;
    }
    // Besides bundle files only https is fetched; other schemes answer null without a request.
    if (url.scheme() != "https") {
        base::DispatchQueue::main().async([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    textureDownloader(limits.timeoutSeconds, limits.maximumBytes)
        .loadImage(url.absoluteString(),
            [completion = std::move(completion)](
                Ref<gfx::Image> picture, std::optional<base::Error> error, const std::string& address) {
                if (error)
                    base::log("Effect picture ", address, " could not be loaded: ", error->toString());
                completion(std::move(picture));
            });
}

LMEffectTextureLoader::~LMEffectTextureLoader()
{
    // The timers would call into a destroyed loader, so they are cancelled here. A fetch cannot
    // be, and its callback checks the alive token instead. Completions still waiting are dropped
    // without a call.
    for (auto& [key, pending] : m_pending) {
        if (pending->timer)
            if (auto* loop = base::RunLoop::main())
                loop->cancelTimer(*pending->timer);
    }
}

LMEffectTextureLoader& LMEffectTextureLoader::shared()
{
    static LMEffectTextureLoader loader([] {
        Configuration configuration;
        configuration.source = std::make_shared<AppTextureSource>();
        return configuration;
    }());
    return loader;
}

std::optional<base::Url> LMEffectTextureLoader::catalogueEffectsURL(const base::Json& assets)
{
    auto host = base::stringOr(assets, "CDNPath");
    auto* effects = base::member(assets, "Effects");
    if (host.empty() || !effects || !effects->is_object())
        return std::nullopt;
    auto folder = base::stringOr(*effects, "Path");
    auto hostURL = base::Url::parse(host);
    // Any scheme will do at this point, since the catalogue may point to files; the fetch decides
    // later what it accepts. The folder follows the same rules as a picture name.
    if (!hostURL || !hostURL->scheme() || isRefusedName(folder))
        return std::nullopt;
    auto text = hostURL->absoluteString();
    if (text.back() != '/')
        text += '/';
    return base::Url::parse(text + encodedSegment(folder) + "/");
}

std::optional<base::Url> LMEffectTextureLoader::baseURLFromSetting(
    std::string_view setting, std::optional<base::Url> fallback)
{
    if (setting.empty())
        return fallback;
    auto url = base::Url::parse(setting);
    // Picture names are appended to this address as text, so a query or fragment would swallow
    // them. An unusable setting leads to the fallback and not to an error.
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty() || url->query() || url->fragment()) {
        base::log("Effect picture base is not an https address; using the bundle's pictures");
        return fallback;
    }
    auto path = url->percentEncodedPath();
    if (!path.empty() && path.back() == '/')
        return url;
    return base::Url::parse(std::string(setting) + "/");
}

std::optional<base::Url> LMEffectTextureLoader::pictureURL(const base::Url& base, const base::Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto& name = value.get_ref<const std::string&>();
    if (isRefusedName(name)) {
        // The name is logged in escaped form, so control characters in it cannot garble the log.
        // An empty name is refused without a log line.
        if (!name.empty())
            base::log("Refused effect picture name: ", encodedSegment(name));
        return std::nullopt;
    }
    auto text = base.absoluteString();
    if (text.empty() || text.back() != '/')
        text += '/';
    return base::Url::parse(text + encodedSegment(name));
}

std::optional<base::Url> LMEffectTextureLoader::baseURL() const
{
    return m_configuration.source ? m_configuration.source->baseURL() : std::nullopt;
}

std::optional<base::Url> LMEffectTextureLoader::pictureURL(const base::Json& value) const
{
    auto base = baseURL();
    if (!base)
        return std::nullopt;
    return pictureURL(*base, value);
}

Ref<gfx::Image> LMEffectTextureLoader::cachedPicture(const base::Url& url) const
{
    auto found = m_pictures.find(url.absoluteString());
    return found == m_pictures.end() ? nullptr : found->second;
}

bool LMEffectTextureLoader::isLoading(const base::Url& url) const
{
    return m_pending.count(url.absoluteString()) > 0;
}

void LMEffectTextureLoader::load(const base::Url& url, Completion completion)
{
    auto key = url.absoluteString();
    // A cached picture is delivered before load returns, so callers must be ready for their
    // completion to run inside the call.
    if (auto picture = cachedPicture(url)) {
        if (completion)
            completion(std::move(picture));
        return;
    }
    // A later request joins the running fetch and its timer, so it may wait less than the full
    // timeout.
    if (auto found = m_pending.find(key); found != m_pending.end()) {
        if (completion)
            found->second->completions.push_back(std::move(completion));
        return;
    }
    auto pending = std::make_shared<Pending>();
    if (completion)
        pending->completions.push_back(std::move(completion));
    // Entered before the fetch starts, because a source may answer at once and an answer without
    // an entry is ignored.
    m_pending[key] = pending;

    std::weak_ptr<int> alive = m_aliveToken;
    std::weak_ptr<Pending> weakPending = pending;
    // Lets only the load that started it finish. If a load times out and the same address is
    // requested again, the late answer to the first finds its record gone or replaced and leaves
    // the second alone.
    auto finishIfCurrent = [this, alive, weakPending, key](Ref<gfx::Image> picture) {
        auto current = weakPending.lock();
        if (alive.expired() || !current)
            return;
        auto found = m_pending.find(key);
        if (found == m_pending.end() || found->second != current)
            return;
        finish(key, std::move(picture));
    };
    // Started before the fetch, so that an immediate answer can cancel it. Without a main run loop
    // there is no timer, and the load waits for the fetch alone.
    if (auto* loop = base::RunLoop::main())
        pending->timer = loop->postAfter(m_configuration.timeoutSeconds, [finishIfCurrent, key] {
            base::log("Effect picture timed out: ", key);
            finishIfCurrent(nullptr);
        });
    auto fetched = [finishIfCurrent, this, alive](Ref<gfx::Image> picture) {
        // Has to come before accept, which reads the loader's configuration.
        if (alive.expired())
            return;
        finishIfCurrent(accept(std::move(picture)));
    };
    FetchLimits limits { m_configuration.timeoutSeconds, m_configuration.maximumBytes };
    if (m_configuration.source)
        m_configuration.source->fetch(url, limits, std::move(fetched));
    else
        fetchBundleFileOrDownload(url, limits, std::move(fetched));
}

Ref<gfx::Image> LMEffectTextureLoader::accept(Ref<gfx::Image> picture) const
{
    if (!picture)
        return nullptr;
    auto size = picture->pixelSize();
    // The limit itself is allowed: with a maximum of 100, a side of 100 pixels passes and 101 is
    // refused. A refused picture ends the load as a failure.
    if (size.width <= 0 || size.height <= 0 || size.width > m_configuration.maximumDimension
        || size.height > m_configuration.maximumDimension) {
        base::log("Effect picture refused: ", size.width, " x ", size.height, " pixels");
        return nullptr;
    }
    return picture;
}

void LMEffectTextureLoader::finish(const std::string& key, Ref<gfx::Image> picture)
{
    auto found = m_pending.find(key);
    if (found == m_pending.end())
        return;
    auto pending = found->second;
    // The entry goes before the completions run, so one that loads the same address again gets the
    // cached picture or, after a failure, starts a new fetch. The local reference keeps the list
    // alive meanwhile.
    m_pending.erase(found);
    if (pending->timer)
        if (auto* loop = base::RunLoop::main())
            loop->cancelTimer(*pending->timer);
    // Failures are not remembered, so the next request tries again. A full cache gives up one
    // picture before the new one goes in.
    if (picture) {
        if (m_pictures.size() >= kMaximumCachedPictures)
            m_pictures.erase(m_pictures.begin());
        m_pictures[key] = picture;
    }
    for (auto& completion : pending->completions)
        completion(picture);
}

void LMEffectTextureLoader::clearCache()
{
    // Running loads are left alone, so their pictures still enter the cache after this.
    m_pictures.clear();
}

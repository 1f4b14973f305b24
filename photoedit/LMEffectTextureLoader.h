#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "photoedit/Forward.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"

// Where the overlay textures of blend steps and the pictures of "border" steps come from, and their loading.
// Names resolve under one base folder: a setting of the remote configuration (https only), by default the
// bundle's effects folder. A name becomes exactly one percent-encoded path segment; names holding "/", "..",
// "?", "#" or control characters are refused. Loads are asynchronous with a short time-out, and decoded
// pictures above a size limit are refused. Loaded pictures are kept by address. Main thread; completions
// come on the main queue.
class LMEffectTextureLoader {
public:
    // The picture, or null when it could not be had in time.
    using Completion = std::function<void(Ref<gfx::Image>)>;

    // How long a download may take and how many bytes a picture may have.
    struct FetchLimits {
        double timeoutSeconds;
        std::size_t maximumBytes;
    };
    // Where the pictures come from.
    class Source {
    public:
        virtual ~Source() = default;
        // The base folder at the time of each look-up; none means no texture can be had.
        virtual std::optional<base::Url> baseURL() const = 0;
        // Fetches one address and calls the completion once on the main queue (or never). By default: bundle
        // files and https downloads.
        virtual void fetch(const base::Url& url, FetchLimits limits, Completion completion)
        {
            fetchBundleFileOrDownload(url, limits, std::move(completion));
        }
    };

    struct Configuration {
        // Null: no texture can be had.
        std::shared_ptr<Source> source;
        double timeoutSeconds { kDefaultTimeoutSeconds };
        int maximumDimension { kMaximumTextureDimension };
        std::size_t maximumBytes { kMaximumTextureBytes };
    };

    // Textures are small tiles or frames; a picture beyond this is not one of ours.
    static constexpr int kMaximumTextureDimension = 4096;
    static constexpr std::size_t kMaximumTextureBytes = 16 * 1024 * 1024;
    // A missing texture only leaves a step out, so waiting long for one buys nothing.
    static constexpr double kDefaultTimeoutSeconds = 10;
    // The remote configuration key of the base folder.
    static constexpr const char* kBaseURLSettingKey = "effects_texture_base_url";

    explicit LMEffectTextureLoader(Configuration);
    ~LMEffectTextureLoader();
    LMEffectTextureLoader(const LMEffectTextureLoader&) = delete;
    LMEffectTextureLoader& operator=(const LMEffectTextureLoader&) = delete;

    // A file of the app bundle, read off the main thread, or an https download; any other address fails.
    static void fetchBundleFileOrDownload(const base::Url&, FetchLimits, Completion);

    // The app's loader: base from the remote configuration, else the bundle catalogue's effects folder.
    static LMEffectTextureLoader& shared();

    // The catalogue's effects folder: its "CDNPath" with the "Effects" "Path" appended as one component.
    static std::optional<base::Url> catalogueEffectsURL(const base::Json& assets);
    // The setting when it is an https address, else the fallback.
    static std::optional<base::Url> baseURLFromSetting(std::string_view setting, std::optional<base::Url> fallback);
    // The address of a step's "value" under the base; none for a value that is not a non-empty string or
    // holds "/", "..", "?", "#" or a control character.
    static std::optional<base::Url> pictureURL(const base::Url& base, const base::Json& value);

    std::optional<base::Url> baseURL() const;
    std::optional<base::Url> pictureURL(const base::Json& value) const;

    // The picture loaded for the address, or null.
    Ref<gfx::Image> cachedPicture(const base::Url&) const;
    bool isLoading(const base::Url&) const;
    // Starts a load unless one is running (then the completion joins it); a loaded picture completes at once.
    void load(const base::Url&, Completion);

    // Forgets every loaded picture.
    void clearCache();

private:
    struct Pending;
    void finish(const std::string& key, Ref<gfx::Image>);
    Ref<gfx::Image> accept(Ref<gfx::Image>) const;

    Configuration m_configuration;
    std::map<std::string, Ref<gfx::Image>> m_pictures;
    std::map<std::string, std::shared_ptr<Pending>> m_pending;
    std::shared_ptr<int> m_aliveToken { std::make_shared<int>(0) };
};

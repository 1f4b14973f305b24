#include "photoedit/BundleImages.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"

namespace photoedit {

namespace {
    // Icons are a few kilobytes; this only keeps a stray large file from being read.
    constexpr std::size_t kMaximumIconBytes = 4 * 1024 * 1024;
    constexpr std::int64_t kMaximumIconPixels = 1024 * 1024;

    // The picture of a bundle image while anyone holds it: every object on a canvas lists the same adjustment
    // icons, and each would otherwise hold pixels of its own and look for the files again (several look-ups of a
    // name each). Keyed by the bundle and the name. Any thread.
    Ref<gfx::Image> sharedPicture(const std::string& key, const std::function<Ref<gfx::Image>()>& load)
    {
        static std::mutex mutex;
        static auto* held = new std::unordered_map<std::string, WeakRef<gfx::Image>>;
        {
            std::lock_guard lock(mutex);
            if (auto found = held->find(key); found != held->end()) {
                if (auto picture = found->second.lock())
                    return picture;
            }
        }
        // Loaded without the lock; two threads asking at once may each load it, and either is kept.
        auto picture = load();
        if (picture) {
            std::lock_guard lock(mutex);
            std::erase_if(*held, [](const auto& entry) { return entry.second.expired(); });
            (*held)[key] = picture;
        }
        return picture;
    }

    Ref<gfx::Image> loadBundleImage(const base::Bundle& bundle, std::string_view name)
    {
        for (auto* suffix : { "@3x", "@2x", "" }) {
            if (auto path = bundle.pathForResource(std::string(name) + suffix, "png", "images")) {
                if (auto decoded = gfx::decodeImageFile(*path); decoded.hasValue() && decoded.value())
                    return decoded.value();
            }
        }
        auto path = bundle.pathForResource(name, "svg", "images");
        if (!path)
            return nullptr;
        auto bytes = base::readFile(*path, kMaximumIconBytes);
        if (!bytes.hasValue())
            return nullptr;
        auto& text = bytes.value();
        std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        auto image = gfx::renderSvg(data, gfx::Size { 0, 0 }, kMaximumIconPixels);
        return image.hasValue() ? image.value() : nullptr;
    }
} // namespace

Ref<gfx::Image> bundleImageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    // Making the bundle reads its description: left for a picture not yet held.
    std::string key = base::Bundle::mainResourcePath().string() + '\0' + std::string(name);
    return sharedPicture(key, [&] { return loadBundleImage(base::Bundle::main(), name); });
}

} // namespace photoedit

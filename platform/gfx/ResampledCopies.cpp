// Copies of images resampled for where they land on a device, kept with each image.

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gfx/Image.h"

namespace gfx {

namespace {

    // A picture is rarely shown at more than a few places at once (a sticker on the canvas and in a list).
    constexpr std::size_t kCopiesPerImage = 4;
    constexpr std::size_t kWantedPerImage = 4;
    constexpr std::size_t kBudgetBytes = 16u << 20;

    std::size_t bytesOf(const Image& copy)
    {
        return std::size_t(copy.pixelWidth()) * std::size_t(copy.pixelHeight()) * 4;
    }

} // namespace

struct ResampledCopies {
    std::mutex mutex;
    std::unordered_set<const Image*> holders;
    // The placements each image was last drawn at without a copy, latest first: a copy is made when it is drawn at
    // one again, so a picture moving or changing size frame after frame makes none, while one shown at a few places
    // at once (an icon in every row) or stepping through a few sub-pixel phases (dragged by whole points) does.
    std::unordered_map<const Image*, std::vector<ResampledPlacement>> wanted;
    std::size_t bytes { 0 };
    std::uint64_t clock { 0 };

    static ResampledCopies& shared()
    {
        // Never destroyed: images may go away during exit.
        static auto* copies = new ResampledCopies;
        return *copies;
    }

    // Takes the image's copy at `index` out, into `dropped` (let go once the lock is released).
    void remove(const Image& image, std::size_t index, std::vector<Ref<Image>>& dropped)
    {
        auto& kept = image.m_resampled;
        bytes -= bytesOf(*kept[index].copy);
        dropped.push_back(std::move(kept[index].copy));
        kept.erase(kept.begin() + long(index));
        if (kept.empty()) {
            holders.erase(&image);
            if (!wanted.contains(&image))
                image.m_holdsResampled.store(false, std::memory_order_release);
        }
    }

    // Lets the least recently used copies go until the rest fit the budget, sparing `spared`.
    void fitBudget(const Image* spared, std::vector<Ref<Image>>& dropped)
    {
        while (bytes > kBudgetBytes) {
            const Image* oldestImage = nullptr;
            std::size_t oldestIndex = 0;
            std::uint64_t oldest = UINT64_MAX;
            for (const Image* holder : holders) {
                for (std::size_t index = 0; index < holder->m_resampled.size(); ++index) {
                    if (holder == spared && index + 1 == holder->m_resampled.size())
                        continue;
                    if (holder->m_resampled[index].lastUse < oldest) {
                        oldest = holder->m_resampled[index].lastUse;
                        oldestImage = holder;
                        oldestIndex = index;
                    }
                }
            }
            if (!oldestImage)
                return;
            remove(*oldestImage, oldestIndex, dropped);
        }
    }
};

Ref<Image> Image::resampledCopy(const ResampledPlacement& placement, ResampledWhen when, ResampledMatch match,
    const std::function<Ref<Image>()>& make) const
{
    auto serves = [&](const ResampledPlacement& kept) {
        return match == ResampledMatch::Exactly ? kept == placement : kept.withinHairOf(placement);
    };
    auto& copies = ResampledCopies::shared();
    {
        std::lock_guard lock(copies.mutex);
        for (auto& kept : m_resampled) {
            if (serves(kept.placement)) {
                kept.lastUse = ++copies.clock;
                return kept.copy;
            }
        }
        auto& asked = copies.wanted[this];
        auto known = std::find_if(asked.begin(), asked.end(), serves);
        // At once only for a picture not lately drawn elsewhere: one moving makes a copy only where it starts.
        bool atOnce = when == ResampledWhen::FirstTime && asked.empty() && m_resampled.empty();
        if (known != asked.end()) {
            asked.erase(known);
        } else if (!atOnce) {
            asked.insert(asked.begin(), placement);
            if (asked.size() > kWantedPerImage)
                asked.pop_back();
            m_holdsResampled.store(true, std::memory_order_release);
            return nullptr;
        }
        if (asked.empty())
            copies.wanted.erase(this);
    }
    // Made without the lock: resampling a big picture takes a while.
    Ref<Image> copy = make();
    if (!copy)
        return nullptr;
    ++resampledCount;
    std::vector<Ref<Image>> dropped;
    {
        std::lock_guard lock(copies.mutex);
        if (bytesOf(*copy) > kBudgetBytes)
            return copy;
        // Another thread may have made the same copy meanwhile, or this one a copy for another placement.
        for (std::size_t index = m_resampled.size(); index-- > 0;) {
            if (m_resampled[index].placement.withinHairOf(placement))
                copies.remove(*this, index, dropped);
        }
        if (m_resampled.size() >= kCopiesPerImage) {
            auto oldest = std::min_element(m_resampled.begin(), m_resampled.end(),
                [](const Resampled& a, const Resampled& b) { return a.lastUse < b.lastUse; });
            copies.remove(*this, std::size_t(oldest - m_resampled.begin()), dropped);
        }
        m_resampled.push_back({ placement, copy, ++copies.clock });
        copies.bytes += bytesOf(*copy);
        copies.holders.insert(this);
        m_holdsResampled.store(true, std::memory_order_release);
        copies.fitBudget(this, dropped);
    }
    return copy;
}

void Image::forgetResampled() const
{
    auto& copies = ResampledCopies::shared();
    std::vector<Ref<Image>> dropped;
    {
        std::lock_guard lock(copies.mutex);
        copies.wanted.erase(this);
        while (!m_resampled.empty())
            copies.remove(*this, m_resampled.size() - 1, dropped);
        m_holdsResampled.store(false, std::memory_order_release);
    }
}

std::size_t Image::resampledBytesForTesting()
{
    auto& copies = ResampledCopies::shared();
    std::lock_guard lock(copies.mutex);
    return copies.bytes;
}

} // namespace gfx

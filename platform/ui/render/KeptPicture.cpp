#include "platform/ui/render/KeptPicture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ui {

namespace {

    // Pictures are kept by whichever thread draws their layers: the window's on the main thread, an export's
    // own layers on its thread. Each thread counts and lets go of its own only, so a window frame never takes a
    // picture from under an export drawing with it.
    struct KeptPictures {
        std::mutex mutex;
        std::vector<KeptPicture*> all;
    };

    KeptPictures& keptPictures()
    {
        static auto* shared = new KeptPictures;
        return *shared;
    }

} // namespace

KeptPicture::KeptPicture()
    : m_seenFrame(frame)
    , m_owner(std::this_thread::get_id())
{
    auto& kept = keptPictures();
    std::lock_guard lock(kept.mutex);
    kept.all.push_back(this);
}

KeptPicture::~KeptPicture()
{
    auto& kept = keptPictures();
    std::lock_guard lock(kept.mutex);
    kept.all.erase(std::find(kept.all.begin(), kept.all.end(), this));
}

void KeptPicture::release()
{
    m_picture = nullptr;
    m_opaque = false;
    m_bitmap.reset();
}

void KeptPicture::startDrawing()
{
    // One source for every cache, so a cache made again where another was never repeats its stamp.
    static std::atomic<std::uint64_t> drawings { 0 };
    m_generation = ++drawings;
}

bool KeptPicture::drawPicture(
    const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser, render::PaintFunction paint)
{
    startDrawing();
    // Let go first: the picture shares the bitmap's pixels.
    m_picture = nullptr;
    m_picture = render::drawKept(m_bitmap, pixels, deviceFromUser, paint);
    return m_picture != nullptr;
}

void KeptPicture::startFrame()
{
    ++frame;
}

void KeptPicture::releaseUnseen(std::uint64_t frames)
{
    auto& kept = keptPictures();
    auto self = std::this_thread::get_id();
    std::lock_guard lock(kept.mutex);
    for (auto* picture : kept.all) {
        if (picture->m_owner == self && picture->m_seenFrame + frames < frame
            && (picture->m_picture || picture->m_bitmap))
            picture->release();
    }
}

std::size_t KeptPicture::heldBytes()
{
    auto& kept = keptPictures();
    auto self = std::this_thread::get_id();
    std::lock_guard lock(kept.mutex);
    std::size_t bytes = 0;
    for (auto* picture : kept.all) {
        if (picture->m_owner == self && picture->m_bitmap) {
            auto size = picture->m_bitmap->pixelSize();
            bytes += std::size_t(size.width) * std::size_t(size.height) * 4;
        }
    }
    return bytes;
}

} // namespace ui

#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderTarget.h"

namespace testing_support {

// While it lives, every frame the compositor paints (each one, as a window's are, not only those looked at) is
// compared byte for byte with the tree drawn afresh into a new bitmap at that frame's time: the frame's kept pixels,
// damage and kept pictures must give exactly what a full repaint gives. Notes each frame that differs.
class FramesAgainstRepaint {
public:
    explicit FramesAgainstRepaint(ui::Compositor& compositor)
        : m_compositor(compositor)
        , m_paintedOnlyWhenLooked(compositor.paintsOnlyWhenLooked())
    {
        compositor.setPaintsOnlyWhenLooked(false);
        compositor.setFrameCallback([this](gfx::BitmapContext& frame) { compare(frame); });
    }
    ~FramesAgainstRepaint()
    {
        m_compositor.setFrameCallback(nullptr);
        m_compositor.setPaintsOnlyWhenLooked(m_paintedOnlyWhenLooked);
    }
    FramesAgainstRepaint(const FramesAgainstRepaint&) = delete;
    FramesAgainstRepaint& operator=(const FramesAgainstRepaint&) = delete;

    int frames() const { return m_frames; }

    // Each frame painted so far that differs from its full repaint: how many pixels, by how many levels at most, and
    // the bounds of them.
    ::testing::AssertionResult allMatched() const
    {
        if (m_differing.str().empty())
            return ::testing::AssertionSuccess() << m_frames << " frames matched";
        return ::testing::AssertionFailure() << "of " << m_frames << " frames:\n" << m_differing.str();
    }

private:
    static std::vector<std::uint8_t> bytesOf(const gfx::Image& image)
    {
        auto size = image.pixelSize();
        std::vector<std::uint8_t> bytes(size_t(size.width) * size.height * 4);
        image.copyRGBA(bytes.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
        return bytes;
    }

    void compare(gfx::BitmapContext& frame)
    {
        ++m_frames;
        auto fresh = gfx::BitmapContext::create(m_compositor.size(), m_compositor.scale()).valueOrFixme();
        m_compositor.rootLayer().renderInContext(
            fresh->context(), m_compositor.lastFrameTimeForTesting(), ui::RenderTarget::Picture);
        auto drawn = bytesOf(*frame.makeImage());
        auto expected = bytesOf(*fresh->makeImage());
        if (drawn == expected)
            return;
        int width = frame.pixelSize().width;
        int pixels = 0, levels = 0, left = width, top = 1 << 30, right = 0, bottom = 0;
        for (size_t at = 0; at + 3 < drawn.size() && at + 3 < expected.size(); at += 4) {
            int apart = 0;
            for (size_t channel = 0; channel < 4; ++channel)
                apart = std::max(apart, std::abs(int(drawn[at + channel]) - int(expected[at + channel])));
            if (apart == 0)
                continue;
            int x = int(at / 4) % width, y = int(at / 4) / width;
            ++pixels;
            levels = std::max(levels, apart);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
        m_differing << "frame " << m_frames << " at " << m_compositor.lastFrameTimeForTesting() << "s: " << pixels
                    << " pixels up to " << levels << " levels apart in [" << left << "," << top << " - " << right << ","
                    << bottom << ")\n";
    }

    ui::Compositor& m_compositor;
    bool m_paintedOnlyWhenLooked;
    int m_frames { 0 };
    std::ostringstream m_differing;
};

} // namespace testing_support

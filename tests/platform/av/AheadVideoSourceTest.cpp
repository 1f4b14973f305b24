/*
 * Checks a wrapper that takes pictures from a video source on another thread and keeps a limited
 * number waiting for its reader. CountingSource stands behind it, numbering its pictures by their
 * times and noting its calls and its thread in variables the test owns. One test reads until the
 * end or an error; the other takes a single picture and watches how far ahead the source is
 * driven.
 */
#include "platform/av/detail/AheadVideoSource.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/gfx/Image.h"

namespace {

using namespace av;

// Pictures 0, 1, 2 ... `count` - 1 a frame apart, then the end, or an error in place of picture `failAt`.
class CountingSource final : public detail::ExportVideoSource {
public:
    // Keeps references to the counter and the thread id, so both must outlive the wrapper that
    // owns this source. The tests declare them first for that reason.
    CountingSource(int count, int failAt, std::atomic<int>& calls, std::thread::id& thread)
        : m_count(count)
        , m_failAt(failAt)
        , m_calls(calls)
        , m_thread(thread)
    {
    }

    base::Expected<std::optional<detail::OutputVideoFrame>> next() override
    {
        m_thread = std::this_thread::get_id();
        // Atomic because a test reads the count while the source may still be running. The index
        // is the count before this call, so it starts at 0 and a `failAt` of -1 never matches.
        int index = m_calls++;
        if (index == m_failAt)
            return base::makeError(base::ErrorCode::Decode, "broken picture");
        if (index >= m_count)
            return std::optional<detail::OutputVideoFrame>();
        return std::optional<detail::OutputVideoFrame>(
            detail::OutputVideoFrame { gfx::Image::createTransparent({ 1, 1 }).value(), Time(index, 30) });
    }

private:
    int m_count;
    int m_failAt;
    std::atomic<int>& m_calls;
    std::thread::id& m_thread;
};

TEST(AheadVideoSourceTest, GivesTheSourcesPicturesInOrderThenItsEndOrError)
{
    struct Case {
        const char* name;
        int count;
        int failAt;
        // Pictures handed over before the stop: with `failAt` 3 these are 0, 1 and 2.
        int pictures;
        bool fails;
    };
    const Case cases[] = {
        { "to the end", 5, -1, 5, false },
        { "no pictures", 0, -1, 0, false },
        { "an error stops it", 5, 3, 3, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> calls { 0 };
        std::thread::id thread;
        detail::AheadVideoSource ahead(std::make_unique<CountingSource>(c.count, c.failAt, calls, thread), 2);
        int pictures = 0;
        bool failed = false;
        while (true) {
            auto next = ahead.next();
            if (!next.hasValue()) {
                failed = true;
                break;
            }
            if (!next.value())
                break;
            // The time carries the source's index, so a lost, repeated or swapped picture shows
            // here.
            EXPECT_EQ(next.value()->time, Time(pictures, 30));
            ++pictures;
        }
        EXPECT_EQ(pictures, c.pictures);
        EXPECT_EQ(failed, c.fails);
        // Asking again after the end or the error gives nothing more.
        auto after = ahead.next();
        EXPECT_TRUE(after.hasValue() && !after.value());
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST(AheadVideoSourceTest, StaysAtMostItsDepthAheadAndStopsWhenDropped)
{
    std::atomic<int> calls { 0 };
    std::thread::id thread;
    {
        detail::AheadVideoSource ahead(std::make_unique<CountingSource>(1000, -1, calls, thread), 2);
        ASSERT_TRUE(ahead.next().hasValue());
        // One picture taken, two waiting, and perhaps one being made when the wrapper looked.
        for (int spin = 0; spin < 1000 && calls < 3; ++spin)
            std::this_thread::yield();
        EXPECT_LE(calls.load(), 4);
    }
    // Leaving the block destroyed the wrapper. Had it drained the source first, the count would be
    // 1001: a thousand pictures and the call that finds the end.
    EXPECT_LE(calls.load(), 4);
}

} // namespace

#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace base {

// Counts an event (a surface made, a shadow stretched) for whoever watches it: a test or a benchmark takes a
// Watch, which counts from zero while it lives, so it needs no before/after differences and a test that fails
// early leaves nothing behind. Nobody watching, counting costs one relaxed load. Any thread.
class Tally {
    using Count = std::shared_ptr<std::atomic<std::uint64_t>>;

public:
    // Counts the tally's events from its start; move-only. Reading after the tally stopped counting into it
    // (reset) gives what it saw until then.
    class [[nodiscard]] Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept
            : m_tally(std::exchange(other.m_tally, nullptr))
            , m_count(std::move(other.m_count))
        {
        }
        Watch& operator=(Watch&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_tally = std::exchange(other.m_tally, nullptr);
                m_count = std::move(other.m_count);
            }
            return *this;
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { reset(); }

        std::uint64_t count() const { return m_count ? m_count->load() : 0; }
        void reset()
        {
            if (auto* tally = std::exchange(m_tally, nullptr))
                tally->remove(m_count);
        }

    private:
        friend class Tally;
        Watch(Tally* tally, Count count)
            : m_tally(tally)
            , m_count(std::move(count))
        {
        }
        Tally* m_tally { nullptr };
        Count m_count;
    };

    Tally() = default;
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;

    Watch watch()
    {
        auto count = std::make_shared<std::atomic<std::uint64_t>>(0);
        std::lock_guard lock(m_lock);
        m_counts.push_back(count);
        m_watched.store(m_counts.size(), std::memory_order_relaxed);
        return Watch(this, std::move(count));
    }

    void add(std::uint64_t amount)
    {
        if (m_watched.load(std::memory_order_relaxed) == 0)
            return;
        std::lock_guard lock(m_lock);
        for (auto& count : m_counts)
            *count += amount;
    }
    Tally& operator++()
    {
        add(1);
        return *this;
    }
    Tally& operator+=(std::uint64_t amount)
    {
        add(amount);
        return *this;
    }

private:
    void remove(const Count& count)
    {
        std::lock_guard lock(m_lock);
        std::erase(m_counts, count);
        m_watched.store(m_counts.size(), std::memory_order_relaxed);
    }

    std::mutex m_lock;
    std::vector<Count> m_counts;
    std::atomic<std::size_t> m_watched { 0 };
};

} // namespace base

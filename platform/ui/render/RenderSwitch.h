#pragma once

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/base/Hook.h"

namespace ui::render {

// A process-wide switch that tests turn on to hold the renderer's shortcuts against what they stand for. It is on
// while a registration of it lives, so a test that fails early cannot leave it on for the tests after it; turned on
// twice, it stays on until both registrations go. Read without a lock by whichever thread draws.
class RenderSwitch {
    // Counts the switch on for as long as it is installed.
    class On {
    public:
        explicit On(std::atomic<int>& count)
            : m_count(&count)
        {
            ++count;
        }
        On(On&& other) noexcept
            : m_count(std::exchange(other.m_count, nullptr))
        {
        }
        On& operator=(On&& other) noexcept
        {
            if (this != &other) {
                release();
                m_count = std::exchange(other.m_count, nullptr);
            }
            return *this;
        }
        On(const On&) = delete;
        On& operator=(const On&) = delete;
        ~On() { release(); }

    private:
        void release()
        {
            if (auto* count = std::exchange(m_count, nullptr))
                --*count;
        }
        std::atomic<int>* m_count;
    };

public:
    using Registration = base::Installed<On, std::mutex>::Registration;

    RenderSwitch() = default;
    RenderSwitch(const RenderSwitch&) = delete;
    RenderSwitch& operator=(const RenderSwitch&) = delete;

    [[nodiscard]] Registration turnOn() { return m_installs.install(On(m_on)); }
    bool isOn() const { return m_on.load(std::memory_order_relaxed) > 0; }

private:
    std::atomic<int> m_on { 0 };
    base::Installed<On, std::mutex> m_installs;
};

} // namespace ui::render

#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// Where the copies of a captured value die: a test captures probe() in a callback and, once no copy is left,
// asks which threads released them. Callbacks that cross threads must let their captures go where they were
// made, since those may hold objects of one thread (views, screens). Thread-safe.
class ReleaseRecorder {
    struct State {
        std::mutex mutex;
        std::size_t liveCopies { 0 };
        std::vector<std::thread::id> releaseThreads;
    };

public:
    // A copyable value that counts as one live copy until it is destroyed; moving leaves nothing behind.
    class Probe {
    public:
        explicit Probe(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
            adopt();
        }
        Probe(const Probe& other)
            : m_state(other.m_state)
        {
            adopt();
        }
        Probe(Probe&& other) noexcept
            : m_state(std::move(other.m_state))
        {
        }
        Probe& operator=(const Probe&) = delete;
        Probe& operator=(Probe&&) = delete;
        ~Probe()
        {
            if (!m_state)
                return;
            std::lock_guard lock(m_state->mutex);
            --m_state->liveCopies;
            m_state->releaseThreads.push_back(std::this_thread::get_id());
        }

    private:
        void adopt()
        {
            if (!m_state)
                return;
            std::lock_guard lock(m_state->mutex);
            ++m_state->liveCopies;
        }
        std::shared_ptr<State> m_state;
    };

    Probe probe() { return Probe(m_state); }

    std::size_t liveCopies() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->liveCopies;
    }
    // The thread of every copy released so far, in order.
    std::vector<std::thread::id> releaseThreads() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->releaseThreads;
    }

private:
    std::shared_ptr<State> m_state { std::make_shared<State>() };
};

} // namespace testing_support

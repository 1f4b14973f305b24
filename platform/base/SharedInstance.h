#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/Hook.h"

namespace base {

// The process-wide instance of a store, made at first use. A test that switches homes installs a fresh one:
// while its registration lives, get() answers with an instance of the test's own, made at first use after
// the install, and the instance made before the install is dropped (the next use without an install makes
// another). Installs nest as those of Installed do. Any thread; nothing may hold an instance after its
// registration goes.
template<typename T> class SharedInstance {
    struct Cell {
        std::shared_ptr<T> instance;
    };
    using Slot = Installed<std::shared_ptr<Cell>, std::mutex>;

public:
    using Registration = typename Slot::Registration;
    using Make = std::function<std::shared_ptr<T>()>;

    explicit SharedInstance(Make make)
        : m_make(std::move(make))
    {
    }
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    T& get()
    {
        auto cell = m_installed.value();
        std::lock_guard lock(m_mutex);
        auto& instance = cell ? cell->instance : m_process.instance;
        if (!instance)
            instance = m_make();
        return *instance;
    }

    [[nodiscard]] Registration installFreshForTesting()
    {
        std::shared_ptr<T> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped = std::move(m_process.instance);
        }
        return m_installed.install(std::make_shared<Cell>());
    }

private:
    Make m_make;
    std::mutex m_mutex;
    Cell m_process;
    Slot m_installed;
};

// The process-wide accessors of a store kept in a SharedInstance: `class Store : public SharedStore<Store>`, with
// a private `static std::shared_ptr<Store> makeShared()` (and `friend class base::SharedStore<Store>;`) that
// makes the instance at first use.
template<typename T> class SharedStore {
public:
    static T& shared() { return instance().get(); }
    // Makes shared() answer with an instance of its own, made at first use, while the registration lives, and
    // drops the one made before. For tests, which switch homes between cases; nothing may still hold the
    // instance when the registration goes.
    [[nodiscard]] static typename SharedInstance<T>::Registration installFreshForTesting()
    {
        return instance().installFreshForTesting();
    }

private:
    static SharedInstance<T>& instance()
    {
        static SharedInstance<T> slot([] { return T::makeShared(); });
        return slot;
    }
};

} // namespace base

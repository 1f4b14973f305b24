#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace base {

// The lock of a slot used on the main thread only.
struct NoLock {
    void lock() { }
    void unlock() { }
};

// A process-wide value that a higher module installs for a lower one to use (a set of actions on the open
// canvas, a presenter). Installing returns a Registration; the value stays installed only while that token
// lives, so a test that fails early cannot leave its value behind for later tests. Installs nest: when the
// newest registration goes, the one installed before it is in force again. Main thread; a slot that other
// threads read takes std::mutex as its Lock and is read through value() only.
template<typename T, typename Lock = NoLock> class Installed {
public:
    // Owns one installed value; destroying (or resetting) it uninstalls that value wherever it stands among
    // the installs. Move-only. The slot must outlive its registrations (slots are statics).
    class [[nodiscard]] Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept
            : m_slot(std::exchange(other.m_slot, nullptr))
            , m_id(other.m_id)
        {
        }
        Registration& operator=(Registration&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_slot = std::exchange(other.m_slot, nullptr);
                m_id = other.m_id;
            }
            return *this;
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }

        void reset()
        {
            if (auto* slot = std::exchange(m_slot, nullptr))
                slot->remove(m_id);
        }
        bool isActive() const { return m_slot != nullptr; }

    private:
        friend class Installed;
        Registration(Installed* slot, std::uint64_t id)
            : m_slot(slot)
            , m_id(id)
        {
        }
        Installed* m_slot { nullptr };
        std::uint64_t m_id { 0 };
    };

    Installed() = default;
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    Registration install(T value)
    {
        std::lock_guard lock(m_lock);
        auto id = ++m_nextId;
        m_installed.emplace_back(id, std::move(value));
        return Registration(this, id);
    }

    bool isInstalled() const
    {
        std::lock_guard lock(m_lock);
        return !m_installed.empty();
    }
    // The newest installed value, or null.
    const T* current() const requires std::same_as<Lock, NoLock>
    {
        return m_installed.empty() ? nullptr : &m_installed.back().second;
    }
    // A copy of the newest installed value (a default-made one when none is), safe to use while what it does
    // installs or uninstalls values.
    T value() const
    {
        std::lock_guard lock(m_lock);
        return m_installed.empty() ? T {} : m_installed.back().second;
    }

private:
    void remove(std::uint64_t id)
    {
        // Destroyed once the slot is unlocked: what the value owns may use the slot as it goes.
        std::optional<T> removed;
        std::lock_guard lock(m_lock);
        auto found = std::find_if(
            m_installed.begin(), m_installed.end(), [id](const auto& entry) { return entry.first == id; });
        if (found == m_installed.end())
            return;
        removed.emplace(std::move(found->second));
        m_installed.erase(found);
    }

    mutable Lock m_lock;
    std::vector<std::pair<std::uint64_t, T>> m_installed;
    std::uint64_t m_nextId { 0 };
};

// An installed function (a presenter, a factory, a feedback handler), called through the hook.
template<typename Signature> class Hook;

template<typename R, typename... Args> class Hook<R(Args...)> : public Installed<std::function<R(Args...)>> {
public:
    using Function = std::function<R(Args...)>;
    using Registration = typename Installed<Function>::Registration;

    // An empty function installs nothing and returns an inactive registration.
    Registration install(Function function)
    {
        if (!function)
            return {};
        return Installed<Function>::install(std::move(function));
    }

    explicit operator bool() const { return this->isInstalled(); }

    // Calls the newest installed function; the hook must not be empty.
    R operator()(Args... args) const
    {
        // A copy, so the function may uninstall itself while it runs.
        auto function = *this->current();
        return function(std::forward<Args>(args)...);
    }
};

// Keeps registrations of hooks of any signature together, for a module that installs several at launch:
// the program or a test fixture holds the set as long as the functions are to stay. Uninstalls in reverse
// order of adding. Move-only.
class [[nodiscard]] HookRegistrations {
public:
    HookRegistrations() = default;
    HookRegistrations(HookRegistrations&&) noexcept = default;
    HookRegistrations& operator=(HookRegistrations&& other) noexcept
    {
        clear();
        m_items = std::move(other.m_items);
        return *this;
    }
    ~HookRegistrations() { clear(); }

    // By value, so that only a registration given up with std::move (or a temporary) can be added.
    template<typename Registration> void add(Registration registration)
    {
        m_items.push_back(std::make_unique<Holder<Registration>>(std::move(registration)));
    }
    void add(HookRegistrations others)
    {
        for (auto& item : others.m_items)
            m_items.push_back(std::move(item));
        others.m_items.clear();
    }
    void clear()
    {
        while (!m_items.empty())
            m_items.pop_back();
    }
    bool empty() const { return m_items.empty(); }

private:
    struct Item {
        virtual ~Item() = default;
    };
    template<typename Registration> struct Holder final : Item {
        explicit Holder(Registration&& held)
            : registration(std::move(held))
        {
        }
        Registration registration;
    };
    std::vector<std::unique_ptr<Item>> m_items;
};

} // namespace base

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// A process-wide function that a higher module installs for a lower one to call (a presenter, a factory,
// a feedback handler). Installing returns a Registration; the function stays installed only while that
// token lives, so a test that fails early cannot leave its function behind for later tests. Installs nest:
// when the newest registration goes, the one installed before it is in force again. Main thread.
template<typename Signature> class Hook;

template<typename R, typename... Args> class Hook<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    // Owns one installed function; destroying (or resetting) it uninstalls that function wherever it
    // stands among the installs. Move-only. The hook must outlive its registrations (hooks are statics).
    class [[nodiscard]] Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept
            : m_hook(std::exchange(other.m_hook, nullptr))
            , m_id(other.m_id)
        {
        }
        Registration& operator=(Registration&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_hook = std::exchange(other.m_hook, nullptr);
                m_id = other.m_id;
            }
            return *this;
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }

        void reset()
        {
            if (auto* hook = std::exchange(m_hook, nullptr))
                hook->remove(m_id);
        }
        bool isActive() const { return m_hook != nullptr; }

    private:
        friend class Hook;
        Registration(Hook* hook, std::uint64_t id)
            : m_hook(hook)
            , m_id(id)
        {
        }
        Hook* m_hook { nullptr };
        std::uint64_t m_id { 0 };
    };

    Hook() = default;
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // An empty function installs nothing and returns an inactive registration.
    Registration install(Function function)
    {
        if (!function)
            return {};
        auto id = ++m_nextId;
        m_installed.emplace_back(id, std::move(function));
        return Registration(this, id);
    }

    explicit operator bool() const { return !m_installed.empty(); }

    // Calls the newest installed function; the hook must not be empty.
    R operator()(Args... args) const
    {
        // A copy, so the function may uninstall itself while it runs.
        auto function = m_installed.back().second;
        return function(std::forward<Args>(args)...);
    }

private:
    void remove(std::uint64_t id)
    {
        std::erase_if(m_installed, [id](const auto& entry) { return entry.first == id; });
    }

    std::vector<std::pair<std::uint64_t, Function>> m_installed;
    std::uint64_t m_nextId { 0 };
};

// Keeps registrations of hooks of any signature together, for a module that installs several at launch:
// the program or a test fixture holds the set as long as the functions are to stay. Uninstalls in reverse
// order of adding. Move-only.
class HookRegistrations {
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

    template<typename Registration> void add(Registration&& registration)
    {
        m_items.push_back(std::make_unique<Holder<std::decay_t<Registration>>>(std::move(registration)));
    }
    void add(HookRegistrations&& others)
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

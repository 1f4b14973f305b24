#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Hook.h"

namespace ui {

// The system clipboard for text (the platform's general pasteboard). A window host plugs in the desktop
// clipboard; without one (headless runs, tests) it keeps the text in memory. Main thread only.
class Pasteboard {
public:
    static Pasteboard& general();

    std::optional<std::string> string() const;
    void setString(std::string);

    // The desktop clipboard as a window host reaches it.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual std::optional<std::string> read() = 0;
        virtual void write(const std::string&) = 0;
    };
    // The desktop clipboard a window host plugs in while its registration lives; without one the text stays in
    // memory.
    static base::Installed<std::shared_ptr<Backend>>& backends();

private:
    Pasteboard() = default;

    std::optional<std::string> m_string;
};

} // namespace ui

/*
 * Reads and writes clipboard text through the installed backend when there is one, and otherwise
 * through a string held in memory.
 */
#include "platform/ui/window/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

base::Installed<std::shared_ptr<Pasteboard::Backend>>& Pasteboard::backends()
{
    static base::Installed<std::shared_ptr<Backend>> slot;
    return slot;
}

std::optional<std::string> Pasteboard::string() const
{
    // The slot may be empty or hold a null pointer; either way the text in memory answers.
    if (const auto* backend = backends().current(); backend && *backend)
        return (*backend)->read();
    return m_string;
}

void Pasteboard::setString(std::string text)
{
    if (const auto* backend = backends().current(); backend && *backend) {
        (*backend)->write(text);
        return;
    }
    m_string = std::move(text);
}

} // namespace ui

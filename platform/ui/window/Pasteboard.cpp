#include "platform/ui/window/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

base::Installed<Pasteboard::Backend>& Pasteboard::backends()
{
    static base::Installed<Backend> slot;
    return slot;
}

std::optional<std::string> Pasteboard::string() const
{
    if (const Backend* backend = backends().current(); backend && backend->read)
        return backend->read();
    return m_string;
}

void Pasteboard::setString(std::string text)
{
    if (const Backend* backend = backends().current(); backend && backend->write) {
        backend->write(text);
        return;
    }
    m_string = std::move(text);
}

} // namespace ui

#include "platform/ui/window/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    if (m_backend.read)
        return m_backend.read();
    return m_string;
}

void Pasteboard::setString(std::string text)
{
    if (m_backend.write) {
        m_backend.write(text);
        return;
    }
    m_string = std::move(text);
}

void Pasteboard::setBackend(Backend backend)
{
    m_backend = std::move(backend);
}

} // namespace ui

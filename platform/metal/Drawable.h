#pragma once

#include <functional>

#include "platform/base/Ref.h"
#include "platform/metal/Texture.h"

namespace metal {

// A texture that a view shows once a command buffer that drew into it is completed. The owner (the texture
// view) passes the handler that puts the picture on screen; it runs on the committing thread.
class Drawable {
public:
    Drawable(Ref<Texture> texture, std::function<void(const Ref<Texture>&)> onPresent)
        : m_texture(std::move(texture))
        , m_onPresent(std::move(onPresent))
    {
    }

    const Ref<Texture>& texture() const { return m_texture; }
    bool isPresented() const { return m_presented; }

    // Called by CommandBuffer after its work ran.
    void present()
    {
        m_presented = true;
        if (m_onPresent)
            m_onPresent(m_texture);
    }

private:
    Ref<Texture> m_texture;
    std::function<void(const Ref<Texture>&)> m_onPresent;
    bool m_presented { false };
};

} // namespace metal

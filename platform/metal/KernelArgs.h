#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Assert.h"
#include "platform/metal/Forward.h"

namespace metal {

// What a kernel sees when it runs: textures by index (0 is the output, 1..3 the inputs) and the parameter
// bytes of each buffer index exactly as the encoder's setBytes wrote them.
class KernelArgs {
public:
    static constexpr size_t kMaxTextures = 4;
    static constexpr size_t kMaxBuffers = 8;

    Texture* texture(size_t index) const { return index < kMaxTextures ? m_textures[index] : nullptr; }
    Texture& output() const
    {
        VANTOR_ASSERT(m_textures[0]);
        return *m_textures[0];
    }
    const Texture& input(size_t index) const
    {
        VANTOR_ASSERT(index >= 1 && index < kMaxTextures && m_textures[index]);
        return *m_textures[index];
    }

    bool hasBuffer(size_t index) const { return index < kMaxBuffers && m_hasBuffer[index]; }
    const std::vector<uint8_t>& bytes(size_t index) const { return m_buffers.at(index); }
    // The buffer read as a T. Its length was checked against the kernel's signature before the kernel ran.
    template<typename T> T value(size_t index) const
    {
        T result {};
        const auto& data = m_buffers.at(index);
        VANTOR_ASSERT(data.size() >= sizeof(T));
        std::memcpy(&result, data.data(), sizeof(T));
        return result;
    }

    void setTexture(size_t index, Texture* texture)
    {
        VANTOR_ASSERT(index < kMaxTextures);
        m_textures[index] = texture;
    }
    void setBytes(size_t index, const void* bytes, size_t length)
    {
        VANTOR_ASSERT(index < kMaxBuffers);
        auto* begin = static_cast<const uint8_t*>(bytes);
        m_buffers[index].assign(begin, begin + length);
        m_hasBuffer[index] = true;
    }
    template<typename T> void setValue(size_t index, const T& value) { setBytes(index, &value, sizeof(T)); }

private:
    std::array<Texture*, kMaxTextures> m_textures {};
    std::array<std::vector<uint8_t>, kMaxBuffers> m_buffers {};
    std::array<bool, kMaxBuffers> m_hasBuffer {};
};

} // namespace metal

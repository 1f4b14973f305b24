#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace metal {

// A block of GPU memory (vertex data of the texture view). Made by Device::makeBuffer with a copy of its bytes.
class Buffer {
public:
    Buffer(const void* bytes, size_t length)
        : m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length)
    {
    }

    size_t length() const { return m_bytes.size(); }
    const uint8_t* contents() const { return m_bytes.data(); }
    uint8_t* contents() { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace metal

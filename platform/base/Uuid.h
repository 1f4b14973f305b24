#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A random (version 4) universally unique identifier. Text form: 36 upper-case characters, 8-4-4-4-12.
class Uuid {
public:
    static Uuid generate();
    // Accepts either case; nullopt for anything but 8-4-4-4-12 hex digits.
    static std::optional<Uuid> parse(std::string_view);

    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
    bool operator==(const Uuid&) const = default;

private:
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes)
        : m_bytes(bytes)
    {
    }

    std::array<std::uint8_t, 16> m_bytes {};
};

} // namespace base

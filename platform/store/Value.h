#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace store {

using Blob = std::vector<std::uint8_t>;

// One SQL value: NULL, a 64-bit integer, a double, text or a blob. Booleans are stored as 0 and 1, the way
// SQLite keeps them. A plain value type.
class Value {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool value)
        : m_storage(std::int64_t { value ? 1 : 0 })
    {
    }
    Value(int value)
        : m_storage(std::int64_t { value })
    {
    }
    Value(std::int64_t value)
        : m_storage(value)
    {
    }
    Value(double value)
        : m_storage(value)
    {
    }
    Value(std::string value)
        : m_storage(std::move(value))
    {
    }
    Value(std::string_view value)
        : m_storage(std::string(value))
    {
    }
    Value(const char* value)
        : m_storage(std::string(value))
    {
    }
    Value(Blob value)
        : m_storage(std::move(value))
    {
    }
    template<typename T> Value(const std::optional<T>& value)
    {
        if (value)
            *this = Value(*value);
    }

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Each accessor answers only for the matching storage type, except that an integer also reads as a double
    // and as a Boolean (non-zero is true).
    std::optional<std::int64_t> asInt64() const;
    std::optional<double> asDouble() const;
    std::optional<bool> asBool() const;
    std::optional<std::string> asText() const;
    std::optional<Blob> asBlob() const;

    // For test failure messages: NULL, 42, 1.5, 'text', x'00ff'.
    std::string toString() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> m_storage;
};

} // namespace store

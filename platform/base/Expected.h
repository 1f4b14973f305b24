/*
 * Carries either a result or an Error back to the caller, with macros that pass failures up the
 * call chain. Callers test hasValue() before they read either side. The void form stores just an
 * optional Error, where absence means success.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <utility>
#include <variant>

#include "platform/base/Error.h"

namespace base {

// A value or the Error that kept it from being made; shaped like std::expected so the standard type can
// replace it. There is deliberately no operator bool: say hasValue().
template<typename T> class [[nodiscard]] Expected {
public:
    // Both constructors are implicit, so a function can return a plain value or makeError(...)
    // directly. The index picks the alternative by position, and hasValue() relies on 0 being the
    // value.
    Expected(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }
    Expected(Error error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool hasValue() const { return m_storage.index() == 0; }
    // Throws std::bad_variant_access when an Error is held, as error() does when a value is held.
    T& value() & { return std::get<0>(m_storage); }
    const T& value() const& { return std::get<0>(m_storage); }
    // Returns a reference into this object, so move the value out before the Expected goes away.
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    const Error& error() const { return std::get<1>(m_storage); }
    T valueOr(T fallback) const { return hasValue() ? value() : std::move(fallback); }
    std::optional<T> toOptional() const { return hasValue() ? std::optional<T>(value()) : std::nullopt; }
    // Known debt: the caller should propagate the error instead.
    T valueOrFixme() &&
    {
        if (!hasValue())
            std::abort();
        return std::move(*this).value();
    }

private:
    std::variant<T, Error> m_storage;
};

template<> class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error)
        : m_error(std::move(error))
    {
    }

    bool hasValue() const { return !m_error.has_value(); }
    // Needs hasValue() to be false: dereferencing an empty optional is undefined, not an
    // exception.
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace base

// Two steps are needed because ## pastes its operands unexpanded; the outer macro first turns
// __LINE__ into a number, giving for example vantorTmp_40.
#define VANTOR_CONCAT_INNER(a, b) a##b
#define VANTOR_CONCAT(a, b) VANTOR_CONCAT_INNER(a, b)

// Evaluates expr once. The loop makes it a single statement, usable in an unbraced if.
#define RETURN_IF_ERROR(expr)                                                                                          \
    do {                                                                                                               \
        auto&& vantorResult_ = (expr);                                                                                 \
        if (!vantorResult_.hasValue())                                                                                 \
            return vantorResult_.error();                                                                              \
    } while (0)

// Expands to several statements so that decl stays in scope afterwards; it therefore cannot be the
// body of an unbraced if. The value is moved out, even when expr names an existing variable.
#define VANTOR_ASSIGN_OR_RETURN_IMPL(tmp, decl, expr)                                                                  \
    auto&& tmp = (expr);                                                                                               \
    if (!tmp.hasValue())                                                                                               \
        return tmp.error();                                                                                            \
    decl = std::move(tmp).value()

#define ASSIGN_OR_RETURN(decl, expr) VANTOR_ASSIGN_OR_RETURN_IMPL(VANTOR_CONCAT(vantorTmp_, __LINE__), decl, expr)

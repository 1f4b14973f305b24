#pragma once

#include <cstddef>

namespace base {

// Work on a thread of its own (not the shared pool) whose result the app is waiting to show, such as a
// camera's first picture. While a token lives the work counts as unfinished, so settling the app waits for
// it as it waits for the worker queues. Tokens move between threads; any thread.
class OutsideWork {
public:
    class Token {
    public:
        Token();
        ~Token();
        Token(Token&&) noexcept;
        Token& operator=(Token&&) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

    private:
        bool m_counted { true };
    };

    static std::size_t unfinishedCount();
};

} // namespace base

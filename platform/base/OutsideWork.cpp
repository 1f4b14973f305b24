/*
 * Counts unfinished work in one process-wide atomic, raised when a token is made and lowered when
 * the token that holds the count goes.
 */
#include "platform/base/OutsideWork.h"

#include <atomic>

namespace base {

namespace {

    std::atomic<std::size_t> s_unfinished { 0 };

} // namespace

OutsideWork::Token::Token()
{
    ++s_unfinished;
}

OutsideWork::Token::~Token()
{
    if (m_counted)
        --s_unfinished;
}

OutsideWork::Token::Token(Token&& other) noexcept
    : m_counted(other.m_counted)
{
    // The count moves along with the token, so the emptied one must not lower it again.
    other.m_counted = false;
}

OutsideWork::Token& OutsideWork::Token::operator=(Token&& other) noexcept
{
    if (this != &other) {
        // Ends the work this token stood for; the count taken from the other token is already in
        // the total.
        if (m_counted)
            --s_unfinished;
        m_counted = other.m_counted;
        other.m_counted = false;
    }
    return *this;
}

std::size_t OutsideWork::unfinishedCount()
{
    return s_unfinished.load();
}

} // namespace base

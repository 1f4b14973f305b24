#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// The id of a process that has ended and been reaped: files named after it belong to no running process. Call
// with ASSERT_NO_FATAL_FAILURE.
inline void endedProcessId(pid_t& ended)
{
    ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
}

} // namespace testing_support

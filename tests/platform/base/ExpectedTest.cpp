/*
 * Checks that a result carries either a value or an error, and that the two macros hand an error
 * up to the caller unchanged. The helpers form a short chain: parsePositive makes the error, while
 * describe and check pass it on through different result types.
 */
#include "platform/base/Expected.h"

#include <gtest/gtest.h>
#include <string>

namespace {

base::Expected<int> parsePositive(int v)
{
    if (v <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "not positive");
    return v;
}

base::Expected<std::string> describe(int v)
{
    // On failure the function returns here and n is never used; for 4 it goes on to give "8".
    ASSIGN_OR_RETURN(int n, parsePositive(v));
    return std::to_string(n * 2);
}

base::Expected<void> check(int v)
{
    RETURN_IF_ERROR(parsePositive(v));
    return {};
}

} // namespace

TEST(ExpectedTest, ValuesAndErrorsPropagateThroughTheMacros)
{
    auto ok = describe(4);
    ASSERT_TRUE(ok.hasValue());
    EXPECT_EQ(ok.value(), "8");

    auto bad = describe(-1);
    ASSERT_FALSE(bad.hasValue());
    EXPECT_EQ(bad.error().code, base::ErrorCode::InvalidArgument);
    EXPECT_EQ(bad.error().message, "not positive");

    EXPECT_TRUE(check(1).hasValue());
    EXPECT_FALSE(check(0).hasValue());
    EXPECT_EQ(describe(0).valueOr("none"), "none");
}

TEST(ExpectedTest, ContextIsShownBeforeTheMessage)
{
    auto e = base::makeError(base::ErrorCode::Io, "disk full", "saving project");
    EXPECT_EQ(e.toString(), "saving project: disk full");
    EXPECT_EQ(base::makeError(base::ErrorCode::Io, "disk full").toString(), "disk full");
}

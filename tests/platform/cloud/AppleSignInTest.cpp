#include "platform/cloud/AppleSignIn.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

namespace {

TEST(AppleSignInTest, ReportsUnavailableAndFailsRequests)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop mainLoop(loop);
    cloud::AppleSignIn signIn;
    EXPECT_FALSE(signIn.isAvailable());

    std::optional<base::Expected<cloud::AppleIdCredential>> result;
    signIn.performRequest([&](base::Expected<cloud::AppleIdCredential> answer) { result = std::move(answer); });
    EXPECT_FALSE(result.has_value());
    loop.runUntilIdle();
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->hasValue());
    EXPECT_EQ(result->error().code, base::ErrorCode::Unsupported);
}

} // namespace

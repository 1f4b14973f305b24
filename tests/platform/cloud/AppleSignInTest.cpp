/*
 * Checks that Apple sign-in reports itself unavailable and answers a request with an Unsupported
 * error, delivered through the main loop.
 */
#include "platform/cloud/AppleSignIn.h"

#include <gtest/gtest.h>

#include "tests/support/HomeAndLoop.h"

namespace {

TEST(AppleSignInTest, ReportsUnavailableAndFailsRequests)
{
    testing_support::ManualMainLoop main;
    cloud::AppleSignIn signIn;
    EXPECT_FALSE(signIn.isAvailable());

    std::optional<base::Expected<cloud::AppleIdCredential>> result;
    signIn.performRequest([&](base::Expected<cloud::AppleIdCredential> answer) { result = std::move(answer); });
    // The completion must not run inside performRequest(); it waits until the loop is run.
    EXPECT_FALSE(result.has_value());
    main.loop.runUntilIdle();
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->hasValue());
    EXPECT_EQ(result->error().code, base::ErrorCode::Unsupported);
}

} // namespace

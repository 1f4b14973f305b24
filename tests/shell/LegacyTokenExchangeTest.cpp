/*
 * Checks the hook through which an old token is exchanged. The static call passes token,
 * completion and configuration to the installed sender, whose answer reaches the caller's
 * completion. With no sender installed the completion gets false before the call returns.
 */
#include "shell/LegacyTokenExchange.h"

#include <gtest/gtest.h>

#include "platform/cloud/Credentials.h"
#include "tests/support/TempHome.h"

namespace {

using shell::LegacyTokenExchange;

TEST(LegacyTokenExchangeTest, WithoutAnInstalledSenderTheExchangeIsOff)
{
    // Starts empty, so that a completion never called differs from one called with false.
    std::optional<bool> result;
    LegacyTokenExchange::exchangeLegacyToken("legacy", [&](bool success) { result = success; });
    EXPECT_EQ(false, result);
    // No completion is fine too.
    LegacyTokenExchange::exchangeLegacyToken("legacy", nullptr);
}

TEST(LegacyTokenExchangeTest, HandsTokenConfigurationAndCompletionToTheSender)
{
    testing_support::TempHome home;
    cloud::Credentials credentials { home.path() / "credentials.json" };
    std::string sentToken;
    const LegacyTokenExchange::Configuration* seen = nullptr;
    cloud::Credentials* seenCredentials = nullptr;
    auto sender = LegacyTokenExchange::installSender([&](const std::string& token, std::function<void(bool)> completion,
                                                         const LegacyTokenExchange::Configuration& c) {
        sentToken = token;
        // Only compared with null later; the pointer that has to come through unchanged is the one
        // to the credentials.
        seen = &c;
        seenCredentials = c.credentials;
        completion(true);
    });
    ASSERT_TRUE(LegacyTokenExchange::hasSenderForTesting());

    std::optional<bool> result;
    LegacyTokenExchange::Configuration configuration;
    configuration.credentials = &credentials;
    LegacyTokenExchange::exchangeLegacyToken(
        "old-token", [&](bool success) { result = success; }, configuration);
    EXPECT_EQ("old-token", sentToken);
    EXPECT_NE(nullptr, seen);
    EXPECT_EQ(&credentials, seenCredentials);
    EXPECT_EQ(true, result);
}

} // namespace

/*
 * Checks a notification centre whose permission state is held in the program, with a configured
 * answer in place of a user's choice. A table of starting states drives requests and compares the
 * reported grant with the state left behind. Callbacks arrive through a main loop that the test
 * runs by hand. The starting state comes from an environment variable.
 */
#include "platform/cloud/UserNotificationCenter.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using cloud::AuthorizationStatus;
using cloud::UserNotificationCenter;

class UserNotificationCenterTest : public testing::Test, protected testing_support::ManualMainLoop {
protected:
};

TEST_F(UserNotificationCenterTest, RequestsFollowTheStatusAndTheConfiguredAnswer)
{
    struct Case {
        const char* name;
        AuthorizationStatus status;
        // What the user would answer if asked; it has no effect once the status is already Denied
        // or Authorized.
        bool userGrants;
        // What the request reports. It differs from userGrants where nobody is asked: Denied with
        // true gives false, and Authorized with false gives true.
        bool granted;
        AuthorizationStatus after;
    };
    const Case cases[] = {
        { "undecided, granted", AuthorizationStatus::NotDetermined, true, true, AuthorizationStatus::Authorized },
        { "undecided, refused", AuthorizationStatus::NotDetermined, false, false, AuthorizationStatus::Denied },
        { "denied stays denied", AuthorizationStatus::Denied, true, false, AuthorizationStatus::Denied },
        { "authorised", AuthorizationStatus::Authorized, false, true, AuthorizationStatus::Authorized },
        { "provisional upgraded", AuthorizationStatus::Provisional, true, true, AuthorizationStatus::Authorized },
        { "ephemeral refused", AuthorizationStatus::Ephemeral, false, false, AuthorizationStatus::Denied },
    };
    // Undecided, provisional and ephemeral states take on the configured answer and end as
    // Authorized or Denied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserNotificationCenter center;
        center.setAuthorizationStatusForTesting(c.status);
        center.setRequestAnswer(c.userGrants);
        std::optional<bool> granted;
        std::optional<AuthorizationStatus> reported;
        // Asked before the request, so it must report the starting status even where the request
        // goes on to change it.
        center.getNotificationSettings([&](AuthorizationStatus status) { reported = status; });
        center.requestAuthorization(
            cloud::AuthorizationOptionBadge | cloud::AuthorizationOptionSound | cloud::AuthorizationOptionAlert,
            [&](bool answer, std::optional<base::Error> error) {
                EXPECT_FALSE(error.has_value());
                granted = answer;
            });
        // The answer must not be given inside the call; it is there only after the loop has run.
        EXPECT_FALSE(granted.has_value());
        loop.runUntilIdle();
        EXPECT_EQ(reported, c.status);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(center.authorizationStatus(), c.after);
    }
}

TEST_F(UserNotificationCenterTest, StartingStatusComesFromTheEnvironment)
{
    // The last argument, 1, replaces a value that is already set. The variable is read when a
    // centre is created, so the first one stays Denied although the variable changes afterwards.
    setenv("VANTOR_NOTIFICATIONS", "denied", 1);
    UserNotificationCenter denied;
    setenv("VANTOR_NOTIFICATIONS", "sometimes", 1);
    UserNotificationCenter unknownWord;
    // Removed so that later tests in this process do not start from it.
    unsetenv("VANTOR_NOTIFICATIONS");
    EXPECT_EQ(denied.authorizationStatus(), AuthorizationStatus::Denied);
    // A word that is not recognised counts as no decision rather than as a refusal.
    EXPECT_EQ(unknownWord.authorizationStatus(), AuthorizationStatus::NotDetermined);
    // Pins the number, which matches Apple's own value for this status, so that reordering the
    // enum is noticed.
    EXPECT_EQ(static_cast<int>(AuthorizationStatus::Ephemeral), 4);
}

} // namespace

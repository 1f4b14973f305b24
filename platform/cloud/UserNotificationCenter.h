#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/base/Error.h"

namespace cloud {

// Notification permission states, numbered as the app stores and compares them.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Denied = 1,
    Authorized = 2,
    Provisional = 3,
    Ephemeral = 4,
};

// Option bits of an authorisation request and of foreground presentation.
enum AuthorizationOption : unsigned {
    AuthorizationOptionBadge = 1,
    AuthorizationOptionSound = 2,
    AuthorizationOptionAlert = 4,
};

// Stands in for the user-notification centre's permission side. There is no system prompt on this
// platform, so the state is configurable: VANTOR_NOTIFICATIONS (notDetermined, denied, authorized,
// provisional, ephemeral) sets the starting status, and setRequestAnswer() decides what a request answers
// when the user has not decided yet (granted by default). Answers arrive asynchronously on the main queue.
// Main thread.
class UserNotificationCenter {
public:
    UserNotificationCenter();
    static UserNotificationCenter& current();

    AuthorizationStatus authorizationStatus() const { return m_status; }
    void setAuthorizationStatusForTesting(AuthorizationStatus status) { m_status = status; }
    void setRequestAnswer(bool grants) { m_requestGrants = grants; }

    void getNotificationSettings(std::function<void(AuthorizationStatus)>);
    // A denied status stays denied (only the user may change it in the settings); an undecided,
    // provisional or ephemeral status takes the configured answer.
    void requestAuthorization(unsigned options, std::function<void(bool granted, std::optional<base::Error>)>);

    void registerForRemoteNotifications() { m_registered = true; }
    bool isRegisteredForRemoteNotifications() const { return m_registered; }

    static std::optional<AuthorizationStatus> statusNamed(std::string_view);

private:
    AuthorizationStatus m_status { AuthorizationStatus::NotDetermined };
    bool m_requestGrants { true };
    bool m_registered { false };
};

} // namespace cloud

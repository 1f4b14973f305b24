/*
 * Answers permission queries and requests from one in-memory status, which the environment may
 * preset and a request may settle. Each result is worked out during the call and only its delivery
 * is posted to the main queue, so later status changes do not alter an answer under way.
 */
#include "platform/cloud/UserNotificationCenter.h"

#include <cstdlib>

#include "platform/base/DispatchQueue.h"

namespace cloud {

UserNotificationCenter::UserNotificationCenter()
{
    // An unset variable or an unknown name leaves the status at NotDetermined.
    if (const char* configured = std::getenv("VANTOR_NOTIFICATIONS")) {
        if (auto status = statusNamed(configured))
            m_status = *status;
    }
}

UserNotificationCenter& UserNotificationCenter::current()
{
    static UserNotificationCenter center;
    return center;
}

std::optional<AuthorizationStatus> UserNotificationCenter::statusNamed(std::string_view name)
{
    if (name == "notDetermined")
        return AuthorizationStatus::NotDetermined;
    if (name == "denied")
        return AuthorizationStatus::Denied;
    if (name == "authorized")
        return AuthorizationStatus::Authorized;
    if (name == "provisional")
        return AuthorizationStatus::Provisional;
    if (name == "ephemeral")
        return AuthorizationStatus::Ephemeral;
    return std::nullopt;
}

void UserNotificationCenter::getNotificationSettings(std::function<void(AuthorizationStatus)> completion)
{
    base::DispatchQueue::main().async([status = m_status, completion = std::move(completion)] { completion(status); });
}

void UserNotificationCenter::requestAuthorization(
    unsigned, std::function<void(bool granted, std::optional<base::Error>)> completion)
{
    bool granted = false;
    switch (m_status) {
    case AuthorizationStatus::Authorized:
        granted = true;
        break;
    case AuthorizationStatus::Denied:
        granted = false;
        break;
    case AuthorizationStatus::NotDetermined:
    case AuthorizationStatus::Provisional:
    case AuthorizationStatus::Ephemeral:
        // The answer becomes the status, so a second request ends in one of the cases above and
        // repeats it, even if setRequestAnswer() has since changed.
        granted = m_requestGrants;
        m_status = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        break;
    }
    // A refusal is reported through granted being false; the error is always empty.
    base::DispatchQueue::main().async(
        [granted, completion = std::move(completion)] { completion(granted, std::nullopt); });
}

} // namespace cloud

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Expected.h"

namespace cloud {

// What a successful Sign in with Apple hands back.
struct AppleIdCredential {
    std::string identityToken;
    std::string givenName;
    std::string familyName;
    std::optional<std::string> email;
};

// Stands in for the Apple ID authorisation controller. The identity provider has no Linux client, so the
// provider reports itself unavailable: the app hides its button, and a request that still arrives ends
// with ErrorCode::Unsupported on the main queue, the path of a failed authorisation. Main thread.
class AppleSignIn {
public:
    static AppleSignIn& shared();

    bool isAvailable() const { return false; }
    void performRequest(std::function<void(base::Expected<AppleIdCredential>)> completion);
};

} // namespace cloud

/*
 * Answers each sign-in request with an error posted to the main queue, so a caller there is not
 * re-entered before performRequest returns.
 */
#include "platform/cloud/AppleSignIn.h"

#include "platform/base/DispatchQueue.h"

namespace cloud {

AppleSignIn& AppleSignIn::shared()
{
    static AppleSignIn signIn;
    return signIn;
}

void AppleSignIn::performRequest(std::function<void(base::Expected<AppleIdCredential>)> completion)
{
    base::DispatchQueue::main().async([completion = std::move(completion)] {
        completion(base::makeError(base::ErrorCode::Unsupported, "Sign in with Apple is not available on this system"));
    });
}

} // namespace cloud

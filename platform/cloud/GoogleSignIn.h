#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/cloud/Forward.h"
#include "platform/net/Forward.h"
#include "platform/net/UrlEncoding.h"

namespace cloud {

class LoopbackRedirectReceiver;

struct GoogleSignInResult {
    // The OpenID Connect ID token, the text the app sends to its web service.
    std::string idToken;
};

// Stands in for the Google sign-in client. With a client configured in RemoteConfig ("google_client_id",
// optionally "google_client_secret", and the endpoints "google_authorization_url" and "google_token_url")
// it signs in the way desktop programs do: the authorisation page opens in the browser, the browser comes
// back to a loopback address of this program with a one-time code (checked against a random state and
// bound to this sign-in with PKCE), and the code is exchanged for an ID token. The refresh token is kept
// in Credentials so a later launch can restore the sign-in. Without a configuration the client reports
// that, and the app takes its "not configured" path. Completions run on the main queue. Main thread.
class GoogleSignIn {
public:
    using Completion = std::function<void(base::Expected<GoogleSignInResult>)>;

    struct Configuration {
        RemoteConfig* remoteConfig { nullptr };
        Credentials* credentials { nullptr };
        net::Session* session { nullptr };
        WebPage* webPage { nullptr };
        // How long the browser may take to come back.
        double redirectTimeoutSeconds { 300 };
    };

    // Null members mean the shared instances.
    explicit GoogleSignIn(Configuration);
    ~GoogleSignIn();
    static GoogleSignIn& shared();

    bool hasConfiguration() const;
    // Sign-in answers come back over loopback HTTP, never through the app's URL scheme: always false.
    bool handleUrl(std::string_view) const { return false; }

    // Fails with Unsupported when not configured and with InvalidArgument while another sign-in runs;
    // Cancelled when the user declines in the browser.
    void signIn(Completion);
    // NotFound (the message the app prints for a missing earlier sign-in) when none is stored.
    void restorePreviousSignIn(Completion);
    void signOut();

    static constexpr std::string_view kRefreshTokenKey = "google_refresh_token";

private:
    struct PendingSignIn;

    void didReceiveRedirect(base::Expected<net::QueryItems>);
    void requestTokens(net::QueryItems form, Completion);
    void finish(Completion, base::Expected<GoogleSignInResult>);
    std::string setting(std::string_view key) const;

    Configuration m_configuration;
    std::unique_ptr<PendingSignIn> m_pending;
    std::unique_ptr<LoopbackRedirectReceiver> m_receiver;
    std::shared_ptr<int> m_aliveToken { std::make_shared<int>(0) };
};

} // namespace cloud

/*
 * Runs a browser sign-in with PKCE and trades the result for an ID token. signIn starts a loopback
 * receiver, records the attempt in m_pending and opens the authorisation page; the receiver's
 * answer hops to the main queue, where didReceiveRedirect checks it and passes the code to
 * requestTokens. restorePreviousSignIn skips the browser and enters requestTokens with the stored
 * refresh token. A non-null m_pending marks a running browser attempt, and whichever path ends
 * that wait moves it out first.
 */
#include "platform/cloud/GoogleSignIn.h"

#include <sys/random.h>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/LoopbackRedirectReceiver.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/net/Digest.h"
#include "platform/net/Session.h"

namespace cloud {

namespace {

    constexpr std::string_view kScopes = "openid email profile";

    // Base64 with the URL alphabet and no padding. Every 3 bytes give 4 characters, a leftover
    // byte gives 2 and two leftover bytes give 3, so 24 random bytes become 32 characters and a
    // 32-byte hash becomes 43.
    std::string base64Url(std::string_view bytes)
    {
        static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string text;
        std::size_t i = 0;
        // Testing i + 2 rather than subtracting from size() keeps the unsigned arithmetic from
        // wrapping on inputs shorter than two bytes.
        for (; i + 2 < bytes.size(); i += 3) {
            unsigned value = (static_cast<unsigned char>(bytes[i]) << 16)
                | (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
            text += alphabet[(value >> 18) & 63];
            text += alphabet[(value >> 12) & 63];
            text += alphabet[(value >> 6) & 63];
            text += alphabet[value & 63];
        }
        // One byte left: 0xFF becomes 0xFF0000, whose top two 6-bit groups are 63 and 48, giving
        // "_w".
        if (i + 1 == bytes.size()) {
            unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
            text += alphabet[(value >> 18) & 63];
            text += alphabet[(value >> 12) & 63];
        } else if (i + 2 == bytes.size()) {
            unsigned value
                = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
            text += alphabet[(value >> 18) & 63];
            text += alphabet[(value >> 12) & 63];
            text += alphabet[(value >> 6) & 63];
        }
        return text;
    }

    // Unguessable text from the kernel's random source, for the PKCE verifier and the state.
    base::Expected<std::string> randomText(std::size_t bytes)
    {
        std::string buffer(bytes, '\0');
        std::size_t filled = 0;
        while (filled < bytes) {
            // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the
            // loop continues from what is already filled.
            ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return base::makeError(base::ErrorCode::Unknown, "no random bytes available");
            }
            filled += static_cast<std::size_t>(got);
        }
        return base64Url(buffer);
    }

} // namespace

// What must survive from opening the page until the browser returns. The redirect URI is kept
// because the token request has to repeat the one sent to the authorisation page.
struct GoogleSignIn::PendingSignIn {
    std::string state;
    std::string codeVerifier;
    std::string redirectUri;
    Completion completion;
};

// Replaces null members with the shared instances once, so the other methods dereference them
// without checking.
GoogleSignIn::GoogleSignIn(Configuration configuration)
    : m_configuration(configuration)
{
    if (!m_configuration.remoteConfig)
        m_configuration.remoteConfig = &RemoteConfig::shared();
    if (!m_configuration.credentials)
        m_configuration.credentials = &Credentials::shared();
    if (!m_configuration.session)
        m_configuration.session = &net::Session::shared();
    if (!m_configuration.webPage)
        m_configuration.webPage = &WebPage::shared();
}

// Defined here, where PendingSignIn and LoopbackRedirectReceiver are complete types, as their
// unique_ptr members need for deletion.
GoogleSignIn::~GoogleSignIn() = default;

GoogleSignIn& GoogleSignIn::shared()
{
    static GoogleSignIn signIn(Configuration {});
    return signIn;
}

std::string GoogleSignIn::setting(std::string_view key) const
{
    return m_configuration.remoteConfig->stringValue(key);
}

// The client secret is not required here; requestTokens adds it only when it is set.
bool GoogleSignIn::hasConfiguration() const
{
    return !setting("google_client_id").empty() && !setting("google_authorization_url").empty()
        && !setting("google_token_url").empty();
}

// Posts the completion instead of calling it, so even an immediate failure does not run the
// caller's code inside signIn or restorePreviousSignIn. The block captures nothing of this object
// and may outlive it.
void GoogleSignIn::finish(Completion completion, base::Expected<GoogleSignInResult> result)
{
    base::DispatchQueue::main().async(
        [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
}

void GoogleSignIn::signIn(Completion completion)
{
    if (!hasConfiguration()) {
        finish(
            std::move(completion), base::makeError(base::ErrorCode::Unsupported, "Google sign-in is not configured"));
        return;
    }
    if (m_pending) {
        finish(
            std::move(completion), base::makeError(base::ErrorCode::InvalidArgument, "a sign-in is already running"));
        return;
    }
    // The sizes give a 32-character state and a 64-character verifier, the latter within PKCE's
    // range of 43 to 128.
    auto state = randomText(24);
    auto verifier = randomText(48);
    if (!state.hasValue() || !verifier.hasValue()) {
        finish(std::move(completion), state.hasValue() ? verifier.error() : state.error());
        return;
    }
    // The token expires when this object is destroyed, so a late answer can tell that "this" is
    // gone before using it.
    std::weak_ptr<int> alive = m_aliveToken;
    auto receiver = LoopbackRedirectReceiver::start(
        [this, alive](base::Expected<net::QueryItems> answer) {
            // The callback arrives on the receiver's thread. didReceiveRedirect destroys the
            // receiver, which joins that thread, so it must run elsewhere; the main queue also
            // keeps m_pending on one thread.
            base::DispatchQueue::main().async([this, alive, answer = std::move(answer)]() mutable {
                if (alive.lock())
                    didReceiveRedirect(std::move(answer));
            });
        },
        m_configuration.redirectTimeoutSeconds);
    if (!receiver.hasValue()) {
        finish(std::move(completion), receiver.error());
        return;
    }
    m_receiver = std::move(receiver).value();
    // Set before the page opens, so that the answer finds its state and verifier waiting.
    m_pending = std::make_unique<PendingSignIn>(
        PendingSignIn { state.value(), verifier.value(), m_receiver->redirectUri(), std::move(completion) });

    // Only the hash travels through the browser. The verifier itself is first sent with the token
    // request, which proves that the same program started the sign-in.
    std::string challenge = base64Url(net::Digest::bytes(net::Digest::Algorithm::Sha256, m_pending->codeVerifier));
    std::string url = setting("google_authorization_url") + "?"
        + net::formEncode({
            { "client_id", setting("google_client_id") },
            { "redirect_uri", m_pending->redirectUri },
            { "response_type", "code" },
            { "scope", std::string(kScopes) },
            { "code_challenge", challenge },
            { "code_challenge_method", "S256" },
            { "state", m_pending->state },
        });
    auto opened = m_configuration.webPage->open(url);
    if (!opened.hasValue()) {
        // Nobody will come back, so the attempt is cleared and the listener stopped before the
        // failure is reported; a new signIn can then start.
        auto pending = std::move(m_pending);
        m_receiver.reset();
        finish(std::move(pending->completion), opened.error());
    }
}

// Ends the browser stage with exactly one outcome: an error to the completion, or a code passed on
// to requestTokens.
void GoogleSignIn::didReceiveRedirect(base::Expected<net::QueryItems> answer)
{
    // An answer may already have been queued when opening the page failed and cleared the attempt.
    if (!m_pending)
        return;
    // Taken out first, so each return below leaves the object ready for another sign-in.
    auto pending = std::move(m_pending);
    m_receiver.reset();
    if (!answer.hasValue()) {
        finish(std::move(pending->completion), answer.error());
        return;
    }
    const auto& items = answer.value();
    // Checked before "error" and "code", so nothing else in a foreign answer is acted on. A
    // missing state also compares unequal and is refused.
    if (net::queryValue(items, "state") != pending->state) {
        // Not the answer to this sign-in: another page sent the browser here.
        finish(std::move(pending->completion),
            base::makeError(base::ErrorCode::PermissionDenied, "the sign-in answer does not belong to this sign-in"));
        return;
    }
    // "access_denied" means that the user declined, so it maps to Cancelled; other values count as
    // Network errors.
    if (auto error = net::queryValue(items, "error")) {
        auto code = *error == "access_denied" ? base::ErrorCode::Cancelled : base::ErrorCode::Network;
        finish(std::move(pending->completion), base::makeError(code, "the sign-in page answered " + *error));
        return;
    }
    auto code = net::queryValue(items, "code");
    if (!code || code->empty()) {
        finish(
            std::move(pending->completion), base::makeError(base::ErrorCode::Parse, "the sign-in answer has no code"));
        return;
    }
    requestTokens(
        {
            { "grant_type", "authorization_code" },
            { "code", *code },
            { "redirect_uri", pending->redirectUri },
            { "code_verifier", pending->codeVerifier },
        },
        std::move(pending->completion));
}

// Does not touch m_pending, so it neither blocks a browser sign-in nor is blocked by one.
void GoogleSignIn::restorePreviousSignIn(Completion completion)
{
    if (!hasConfiguration()) {
        finish(
            std::move(completion), base::makeError(base::ErrorCode::Unsupported, "Google sign-in is not configured"));
        return;
    }
    auto refreshToken = m_configuration.credentials->token(kRefreshTokenKey);
    if (!refreshToken || refreshToken->empty()) {
        finish(std::move(completion),
            base::makeError(
                base::ErrorCode::NotFound, "The user has not signed in before or they have since signed out."));
        return;
    }
    requestTokens({ { "grant_type", "refresh_token" }, { "refresh_token", *refreshToken } }, std::move(completion));
}

// The shared last step of both grants: the caller supplies the grant's own fields, and the
// client's identity is added here. Success requires a success status and a non-empty "id_token".
void GoogleSignIn::requestTokens(net::QueryItems form, Completion completion)
{
    form.emplace_back("client_id", setting("google_client_id"));
    if (auto secret = setting("google_client_secret"); !secret.empty())
        form.emplace_back("client_secret", secret);
    auto request
        = net::Request::post(setting("google_token_url"), net::formEncode(form), "application/x-www-form-urlencoded");
    // A token answer belongs to one request, so a cached one must not be used.
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutSeconds = 30;
    request.resourceTimeoutSeconds = 30;
    std::weak_ptr<int> alive = m_aliveToken;
    m_configuration.session->send(std::move(request),
        [this, alive, completion = std::move(completion)](base::Expected<net::Response> answer) mutable {
            // If this object is gone, the answer is dropped and the completion does not run.
            if (!alive.lock())
                return;
            if (!answer.hasValue()) {
                completion(answer.error());
                return;
            }
            const auto& response = answer.value();
            auto json = base::parseJson(response.body);
            // A body that is not JSON yields an empty token and so takes the failure path below,
            // even with a success status.
            std::string idToken = json ? base::stringOr(*json, "id_token") : std::string();
            if (!response.isSuccess() || idToken.empty()) {
                // With status 400 and error "invalid_grant" the message ends in "answered 400
                // (invalid_grant)"; without an error field the brackets are left out.
                std::string reason = json ? base::stringOr(*json, "error") : std::string();
                completion(base::makeError(base::ErrorCode::Network,
                    "the sign-in service answered " + std::to_string(response.statusCode)
                        + (reason.empty() ? std::string() : " (" + reason + ")")));
                return;
            }
            // An answer to a refresh may omit a new refresh token; the stored one is then kept
            // rather than overwritten with nothing.
            if (auto refreshToken = base::stringOr(*json, "refresh_token"); !refreshToken.empty()) {
                // A failed write only means the next launch asks the user again.
                (void)m_configuration.credentials->setToken(kRefreshTokenKey, refreshToken);
            }
            completion(GoogleSignInResult { idToken });
        });
}

// Works locally only: the stored refresh token is removed and no request is sent.
void GoogleSignIn::signOut()
{
    (void)m_configuration.credentials->removeToken(kRefreshTokenKey);
}

} // namespace cloud

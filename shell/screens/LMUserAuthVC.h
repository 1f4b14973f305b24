#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/ui/screens/ViewController.h"

namespace cloud {
class GoogleSignIn;
} // namespace cloud

namespace ui {
class Button;
class Label;
} // namespace ui

namespace shell::screens {

// Sign-in to the maker's web service ("UserAuth" storyboard): the Google account's ID token is exchanged
// for the service's bearer token, which is stored, and the screen closes. Sign in with Apple has no
// counterpart on this platform and is not offered. Without the web service or a Google client set up, the
// screen says which is missing and where it is set, and Google's button shows that in an alert. Main thread
// only.
class LMUserAuthVC final : public ui::ViewController {
public:
    static Ref<LMUserAuthVC> instantiate();

    // Null: the shared client.
    cloud::GoogleSignIn* googleSignIn { nullptr };

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // What keeps signing in from working here, in the user's words; none when it can be tried.
    std::optional<std::string> setupProblem() const;

    void onBack();
    void onGoogle();
    void signInWithGoogleToken(const std::string& token);
    // Stores the answer's token and closes, or shows `title` / `message` with "OK".
    static void handleAuthResponse(
        const base::Json& value, ui::ViewController* screen, const std::string& title, const std::string& message);

private:
    // What is not set up for signing in; hidden when everything is.
    Ref<ui::Label> lblSetup;
    Ref<ui::Button> btnBack;
    Ref<ui::Button> btnGoogle;
};

} // namespace shell::screens

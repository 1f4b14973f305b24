#pragma once

#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
class Button;
} // namespace ui

namespace shell::screens {

// Sign-in to the maker's web service ("UserAuth" storyboard): the Google account's ID token is exchanged
// for the service's bearer token, which is stored, and the screen closes. Sign in with Apple has no
// counterpart on this platform and is not offered. Main thread only.
class LMUserAuthVC final : public ui::ViewController {
public:
    static Ref<LMUserAuthVC> instantiate();

    Ref<ui::Button> btnBack;
    Ref<ui::Button> btnGoogle;

    void loadView() override;
    void viewDidLayoutSubviews() override;

    void onBack();
    void onGoogle();
    void signInWithGoogleToken(const std::string& token);
    // Stores the answer's token and closes, or shows `title` / `message` with "OK".
    static void handleAuthResponse(
        const base::Json& value, ui::ViewController* screen, const std::string& title, const std::string& message);
};

} // namespace shell::screens

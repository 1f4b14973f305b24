#pragma once

#include <string>

#include "platform/ui/screens/ViewController.h"

namespace ui {
class Label;
class View;
}

namespace host {

// The root screen the program shows until the app shell provides its own: a title, and a status line
// that counts taps anywhere on the screen; each tap also changes the background colour and gives the badge
// a short bounce, so a tap visibly lands. A URL handed to the app is shown below. Main thread only.
class PlaceholderViewController final : public ui::ViewController {
public:
    PlaceholderViewController();

    int tapCount() const { return m_tapCount; }
    // Shows the URL the app was opened with.
    void showUrl(const std::string&);

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void didTap();

    Ref<ui::Label> m_titleLabel;
    Ref<ui::Label> m_statusLabel;
    Ref<ui::Label> m_urlLabel;
    Ref<ui::View> m_badge;
    int m_tapCount { 0 };
};

} // namespace host

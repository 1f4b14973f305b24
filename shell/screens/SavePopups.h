#pragma once

#include <optional>
#include <string>

#include "editor/LMPhotoEditBaseVC.h"
#include "platform/base/Ref.h"

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

namespace shell::screens {

// The one-time pop-ups after a save to the device: feedback form, share request, rate request, in that
// order, each once per installation (its flag is set when it loads).
struct SavePopups {
    static constexpr const char* kFeedbackShown = "AppIsShowedFeedbackPopup";
    static constexpr const char* kShareShown = "AppIsShowedShareAppPopup";
    static constexpr const char* kRateShown = "AppIsShowedRateAppPopup";

    // The class name of the pop-up the save screen shows next, none once all three were shown.
    static std::optional<std::string> next();
    // The feedback form's address for the edition's app name.
    static std::string feedbackFormAddress(const std::string& appName);
};

// The feedback form: this platform has no embedded browser, so the form opens in the browser from a button.
class LMFeedbackVC final : public LMPhotoEditBaseVC {
public:
    static constexpr std::string_view kClassName = "LMFeedbackVC";

    std::optional<std::string> formAddress;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void onOpenForm();
    void onClose();

private:
    Ref<ui::View> viewBackground;
    Ref<ui::Button> btnOpenForm;

    Ref<ui::View> m_card;
};

// The share and rate requests: a text, an action button and a close button.
class LMSaveRequestPopupVC : public LMPhotoEditBaseVC {
public:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    void onClose();

protected:
    virtual std::string actionTitle() const = 0;
    virtual void onAction() = 0;
    // The text in three runs: regular, bold, regular.
    void setContent(const std::string& before, const std::string& bold, const std::string& after);

private:
    Ref<ui::Label> lblContent;
    Ref<ui::Button> btnAction;

    Ref<ui::View> m_card;
};

class LMShareAppPopupVC final : public LMSaveRequestPopupVC {
public:
    static constexpr std::string_view kClassName = "LMShareAppPopupVC";
    void viewDidLoad() override;

protected:
    std::string actionTitle() const override { return "Share"; }
    void onAction() override;
};

class LMRateAppPopupVC final : public LMSaveRequestPopupVC {
public:
    static constexpr std::string_view kClassName = "LMRateAppPopupVC";
    void viewDidLoad() override;

protected:
    std::string actionTitle() const override { return "Rate"; }
    void onAction() override;
};

} // namespace shell::screens

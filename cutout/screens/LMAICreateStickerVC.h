#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cutout/screens/LMAIPromptVC.h"
#include "shell/AppEnumerations.h"

// Makes a sticker from a description: the web service draws it at 1024 x 1024, the background-removal service
// lifts the subject, and the cut-out is stored and handed on (to the opener, or into a new design from the
// start page). A sticker whose background could not be removed is not stored as a cut-out; the user is told
// and the picture goes on as it came. Main thread.
class LMAICreateStickerVC final : public LMAIPromptVC {
public:
    static constexpr std::string_view kClassName = "LMAICreateStickerVC";

    bool isFromStartPage { false };
    WeakRef<shell::LMAIResultDelegate> delegate;

    const shell::OpenAI_SIZE_TYPE mSelectedSizeType { shell::OpenAI_SIZE_TYPE::square };

    void applyAICreateInputs(const shell::LMAICreateInputs&) override;
    void loadView() override;
    void viewDidLoad() override;

    void onCreate();

    // Stores the cut-out and hands it on; without one, tells the user and hands on the picture unstored.
    void finishWithImage(const Ref<gfx::Image>&, const Ref<gfx::Image>& cutout);

protected:
    bool picksStickerStyles() const override { return true; }

private:
    void handOn(const Ref<gfx::Image>&);
};

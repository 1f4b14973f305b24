#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cutout/screens/LMAIBaseVC.h"
#include "cutout/screens/LMAIStyleListVCDelegate.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "services/LMOpenAIEngine.h"
#include "shell/EditorInputs.h"
#include "shell/LMTemplate.h"
#include "shell/LMTemplateList.h"

namespace kit {
class PlaceholderTextView;
}
namespace ui {
class Button;
class CollectionView;
class View;
}

// What the AI image and AI sticker screens share: the prompt with its strip of suggested words, and the strip
// of styles with the style picker behind "See all" (a style picked there that the strip lacks goes first). A
// word tapped joins the prompt; a style tapped is chosen, or let go when it was the chosen one. Main thread.
class LMAIPromptVC : public LMAIBaseVC,
                     public ui::CollectionViewDataSource,
                     public ui::CollectionViewDelegateFlowLayout,
                     public LMAIStyleListVCDelegate,
                     public shell::LMAICreateInputReceiver {
public:
    LMAIPromptVC();
    ~LMAIPromptVC() override;

    services::LMAICreateMode mAICreateMode;
    std::vector<std::string> mSuggestions;
    std::optional<shell::LMTemplateList> mAIStyles;
    std::optional<shell::LMTemplate> mSelectedStyle;
    std::optional<shell::LMTemplate> newStyle;

    void onSeeAllStyles();
    void onClearPrompt();
    void hideKeyboard();
    const shell::LMTemplate* styleAtIndex(size_t) const;
    void tapStyle(size_t index);

    void didSelectStyle(ui::ViewController& picker, const std::optional<shell::LMTemplate>&) override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

    // The keyboard goes with the screen.
    void viewWillDisappear(bool animated) override;
    // Escape while the prompt is typed ends the typing and keeps the words; the next Escape takes the Back button.
    bool accessibilityPerformEscape() override;

protected:
    WeakRef<kit::PlaceholderTextView> txtPrompt;

    // Lays out, from `y` down on `root`, the prompt with Clear and Done, the strip of suggested words, and the
    // style strip under `styleTitle` with its "See all" button (returned); `y` ends below the style strip.
    Ref<ui::Button> addPromptAndStrips(
        ui::View& root, double& y, const std::string& styleTitle, const std::string& seeAllTitle);
    // The prompt emptied with its example placeholder, both strips fed by this screen, then the suggested words
    // and the styles of `styleTag` loaded.
    void setUpPromptAndStrips(const std::string& styleTag);
    // The suggested words: those already fetched at once, then the service's.
    void loadSuggestions();
    // The strip's styles of `tag`: from the cache, else from the service.
    void loadStyles(const std::string& tag);
    // Checks the prompt (quota, sign-in, empty), logs it and asks for a picture of `composedPrompt` under the
    // HUD; a picture reaches `onImage` while the screen lives, a failure shows the custom alert.
    void generate(const std::string& composedPrompt, shell::OpenAI_SIZE_TYPE,
        std::function<void(LMAIPromptVC&, const Ref<gfx::Image>&)> onImage);
    // The picture's background removed under a "Processing..." HUD, on this computer when the subject model is
    // installed, else by the service; `onDone` gets the picture and the cut-out (null when that failed) while the
    // screen lives.
    void removeBackground(const Ref<gfx::Image>&,
        std::function<void(LMAIPromptVC&, const Ref<gfx::Image>& image, const Ref<gfx::Image>& cutout)> onDone);

    // Whether the style picker lists sticker styles.
    virtual bool picksStickerStyles() const { return false; }

private:
    WeakRef<ui::CollectionView> suggestionCollectionView;
    WeakRef<ui::CollectionView> styleCollectionView;

    void reloadStyleStrip();
};

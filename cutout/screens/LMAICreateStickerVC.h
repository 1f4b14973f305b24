#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cutout/screens/LMAIBaseVC.h"
#include "cutout/screens/LMAIStyleListVCDelegate.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "services/LMOpenAIEngine.h"
#include "shell/AppEnumerations.h"
#include "shell/EditorInputs.h"
#include "shell/LMTemplate.h"
#include "shell/LMTemplateList.h"

namespace kit {
class PlaceholderTextView;
}
namespace ui {
class CollectionView;
}

// Makes a sticker from a description: the web service draws it at 1024 x 1024, the background-removal service
// lifts the subject, and the cut-out is stored and handed on (to the opener, or into a new design from the
// start page). A sticker whose background could not be removed is not stored as a cut-out; the user is told
// and the picture goes on as it came. Main thread.
class LMAICreateStickerVC final : public LMAIBaseVC,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout,
                                  public LMAIStyleListVCDelegate,
                                  public shell::LMAICreateInputReceiver {
public:
    static constexpr std::string_view kClassName = "LMAICreateStickerVC";

    LMAICreateStickerVC();
    ~LMAICreateStickerVC() override;

    bool isFromStartPage { false };
    WeakRef<shell::LMAIResultDelegate> delegate;

    WeakRef<kit::PlaceholderTextView> txtPrompt;
    WeakRef<ui::CollectionView> suggestionCollectionView;
    WeakRef<ui::CollectionView> styleCollectionView;

    services::LMAICreateMode mAICreateMode;
    std::vector<std::string> mSuggestions;
    const shell::OpenAI_SIZE_TYPE mSelectedSizeType { shell::OpenAI_SIZE_TYPE::square };
    std::optional<shell::LMTemplateList> mAIStyles;
    std::optional<shell::LMTemplate> mSelectedStyle;
    std::optional<shell::LMTemplate> newStyle;

    void applyAICreateInputs(const shell::LMAICreateInputs&) override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onCreate();
    void onSeeAllStyles();
    void onClearPrompt();
    void hideKeyboard();
    const shell::LMTemplate* styleAtIndex(size_t) const;

    void didSelectStyle(ui::ViewController& picker, const std::optional<shell::LMTemplate>&) override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

    // Stores the cut-out and hands it on; without one, tells the user and hands on the picture unstored.
    void finishWithImage(const Ref<gfx::Image>&, const Ref<gfx::Image>& cutout);

private:
    void handleCreatedImage(const Ref<gfx::Image>&);
    void handOn(const Ref<gfx::Image>&);
};

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Size.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/EditorInputs.h"
#include "shell/LMTemplateList.h"
#include "text/LMMemeStyleItem.h"

namespace ui {
class CollectionView;
}

// The meme layout chooser ("MemeLayout"): the eight built-in layouts, then, for a still image, the meme
// templates of the web service. A layout opens the editor in meme mode on the picked image, GIF or video; a
// template opens in the editor with the picked image. Main thread.
class LMMemeStyleListVC final : public ui::ViewController,
                                public shell::LMMemeStyleListInputReceiver,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr std::string_view kStoryboardName = "MemeLayout";
    static constexpr std::string_view kClassName = "LMMemeStyleListVC";
    static constexpr const char* kTemplateTag = "meme template";
    static void registerScene();

    ~LMMemeStyleListVC() override;

    // Inputs.
    bool fromMainEdit { false };
    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
    std::optional<base::Url> videoURL;
    shell::LM_EDIT_SOURCE_TYPE editSourceType { shell::LM_EDIT_SOURCE_TYPE::_IMAGE };

    std::vector<LMMemeStyleItem> mStyles;
    bool mIsHideMemeTemplates { false };

    // The meme templates of the run, shared by every chooser: filled by the first answer that brings a
    // list (an empty one too), never cleared while the program runs.
    static std::optional<shell::LMTemplateList>& memeTemplateCache();
    // Two columns of the shorter screen side, in the layouts' picture proportions.
    static gfx::Size itemSize(double shorterScreenSide);

    void applyMemeStyleListInputs(const shell::LMMemeStyleListInputs&) override;
    void loadView() override;
    void viewDidLoad() override;
    void onBack();
    void chooseItem(size_t index);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    WeakRef<ui::CollectionView> styleCollectionView;

    size_t shownTemplateCount() const;
    Ref<ui::CollectionView> m_grid;
};

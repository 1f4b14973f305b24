#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/Forward.h"

namespace ui {
class AlertController;
class CollectionView;
class ImageView;
class Label;
class TextField;
}

// One entry of the folder grid ("cell"): a cover, or a symbol when there is none, over the title.
class LMFolderCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    LMFolderCell();
    // The symbol igvIcon shows, empty while it is hidden.
    std::string iconName;

    void configureNewFolder();
    void configureFavorites(const std::optional<std::string>& projectId);
    void configure(const LMFolder&);
    void layoutSubviews() override;

private:
    WeakRef<ui::ImageView> igvPreview;
    WeakRef<ui::ImageView> igvIcon;
    WeakRef<ui::Label> lblTitle;

    void showIcon(std::string name);
    Ref<ui::ImageView> m_preview;
    Ref<ui::ImageView> m_icon;
    Ref<ui::Label> m_title;
};

// The Folders page: "New folder", "Favorites", then the user's folders, newest first.
class LMFolderListVC : public LMProjectsBaseVC, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMFolderListVC";
    ~LMFolderListVC() override;

    std::vector<Ref<LMFolder>> folderList;
    Ref<LMLocalProject> lastFavoriteProject;
    WeakRef<ui::AlertController> folderNameAlertVC;

    void loadView() override;
    void viewDidLoad() override;
    void setupCollectionView();
    void reloadFolderList();
    void updateFavoriteCover(const base::Notification&);
    void showNewFolderAlert();
    void showRenameAlert(const Ref<LMFolder>&);
    void confirmDeleteFolder(const Ref<LMFolder>&);
    ui::Menu folderMenu(const Ref<LMFolder>&);
    void textFieldDidChange(ui::TextField&);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<ui::Menu> collectionViewContextMenuForItems(
        ui::CollectionView&, const std::vector<ui::IndexPath>&, gfx::Point) override;

    // The item size of the grid for a screen of that size and column count.
    static gfx::Size itemSize(gfx::Size screenSize, size_t columns);

private:
    WeakRef<ui::CollectionView> foldersCollectionView;

    Ref<ui::AlertController> makeNameAlert(const std::string& title, const std::string& text);
    void reloadGrid();
    Ref<ui::CollectionView> m_collectionView;
};

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
class View;
}

// The editor's meme tools panel: meme text, keep-calm text and the page of meme stickers, acting on the
// current canvas. It sits in the editor's tool-panel stack; OK ends the stack at its root. Main thread.
class LMMemeMenuVC final : public controls::LMToolBaseVC,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMMemeMenuVC";
    static constexpr const char* kLocalStickerSegue = "gotoLocalSticker";
    static void registerScene();

    ~LMMemeMenuVC() override;

    std::vector<std::map<std::string, std::string>> editItems;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadItems();
    void clickOnOKButton();
    void selectItem(size_t index);
    // The segue to the sticker page: pushes LMLocalStickerVC on this panel's stack.
    void performSegue(std::string_view identifier);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

    // OK of either meme panel: nothing selected on the canvas, back to the stack's root panel.
    static void finish(ui::ViewController& panel);
    // The root of either meme panel: Back pops the panel, OK finishes.
    static Ref<ui::View> makePanelRoot(ui::ViewController& panel);

private:
    Ref<ui::CollectionView> subMenuCollectionView;
};

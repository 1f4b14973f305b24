#pragma once

#include <map>
#include <vector>

#include "editor/LMEditToolItem.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"

class LMEditMainVC;
class LMEditorView;

namespace ui {
class Button;
class CollectionView;
class Label;
} // namespace ui

// The tool grid: the root of the editing screen's bottom tool navigation. A row of tools chosen by the
// canvas's mode, emoji editing and editable video; a tap starts the tool. While visible it makes the
// canvas's main undo manager the header's undo source. Main thread.
class LMEditSubMenuMainVC : public ui::ViewController,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate {
public:
    static constexpr double kItemWidth = 75;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The row of tools for the canvas as it is now (also the play button).
    void buildToolList();
    // From the editing screen once its canvas is set up: the row again for the mode and the video the set-up
    // decided, then the panel a new collage or touch-up canvas opens on.
    void canvasDidSetUp();
    // The play / pause button: shown for a video canvas, selected while the canvas is in its playing mode.
    void refreshVideoPlayButton();
    // Flips the button and sets the canvas's playing mode to match, playing or pausing its clip.
    void toggleVideoPlayback();
    void startTool(LM_EDIT_TOOL_TYPE);
    // The sticker browser over the editing screen (the one it keeps, shown again), and the border picker on the
    // bottom tool stack; nothing without a canvas.
    void openStickerBrowser();
    void openBorders();
    void openEmojiGraphicList(LMEditMainVC&, LM_EMOJI_GRAPHIC_MODE);
    // The collage panel (LMEditCollageVC) on the bottom tool stack; logged as missing while it is not registered.
    void openCollagePanel();

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    shell::LM_MODE lmMode { shell::LM_MODE::_DESIGN };
    WeakRef<LMEditMainVC> mEditMainVC;
    WeakRef<LMEditorView> mEditorView;
    std::vector<Ref<LMEditToolItem>> toolList;
    // One graphic list per emoji part, kept while the editing screen lives so its list survives dismissal.
    std::map<LM_EMOJI_GRAPHIC_MODE, Ref<ui::ViewController>> mEmojiGraphicListVCs;
    int mInteractionCount { 0 };

    Ref<ui::View> viewVideoPlayButton;
    Ref<ui::Button> btnVideoPlay;
    Ref<ui::Label> lblTapEditBackgroundImage;
    Ref<ui::CollectionView> toolCollectionView;
    double layoutCollectionWidth { 0 };
};

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/View.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/LMTemplateList.h"

namespace ui {
class CollectionView;
class ImageView;
class Label;
}

// What the add-text menus do on the current canvas; the editing screen wires them while a canvas is open.
// Absent actions add nothing.
struct LMAddTextCanvasActions {
    std::function<void()> addHeading;
    std::function<void()> addSubheading;
    std::function<void()> addSmallText;
    // Opens the speech-bubble chooser on the bottom tool navigation.
    std::function<void()> showBubbleChooser;
    // The meme text flow (standard captions first on a free or style-less canvas, then the dialog).
    std::function<void()> addMemeText;
    std::function<void()> selectKeepCalm;
    std::function<void(const base::Json& document)> addTextTemplate;
    // A text entered on the entry screen, as a plain text.
    std::function<void(const std::string& text, const std::string& fontName, text::TextAlignment, bool underline)>
        addText;
    // Whether the canvas is a meme canvas (then only speech bubbles are offered among the styles).
    std::function<bool()> isMemeCanvas;
    WeakRef<ui::ViewController> presenter;
};
base::Installed<LMAddTextCanvasActions>& addTextCanvasActions();

// The add-text menu: heading, subheading and small text buttons above a grid of text styles and the web
// catalogue's text templates. Every choice closes the menu and starts its flow on the current canvas.
// Main thread.
class LMNewAddTextVC : public LMPhotoEditBaseVC,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMNewAddTextVC";
    static void registerScene();

    LMNewAddTextVC();
    ~LMNewAddTextVC() override;

    std::optional<shell::LMTemplateList> templateList;
    std::vector<std::string> mTextStyleList;

    // Square items: 2 columns on a phone, 4 on a pad, of the shorter screen side.
    static double itemSide(bool isPhone, double shorterScreenSide);

    void loadView() override;
    void viewDidLoad() override;
    void clickOnBack();
    void onAddHeading();
    void onAddSubheading();
    void onAddSmallText();
    void selectStyle(const std::string& name);
    void selectTemplate(const shell::LMTemplate&);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    Ref<ui::CollectionView> mCollectionView;

    void popSelf(bool animated);
};

// The small text menu: plain text and meme text.
class LMEditTextMainMenuVC : public controls::LMToolBaseVC {
public:
    static constexpr std::string_view kClassName = "LMEditTextMainMenuVC";
    static void registerScene();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void clickOnBackButton();
    void onAddText();
    void onAddMemeText();
};

// A tab of the text screens' layouts: icon, title and underline.
class LMTextCustomTabView : public ui::View {
public:
    using ui::View::View;
    bool isSelected { false };

private:
    Ref<ui::ImageView> igvIcon;
    Ref<ui::Label> lblTitle;
    Ref<ui::View> viewLine;
};

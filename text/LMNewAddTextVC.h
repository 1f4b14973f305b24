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

// What the add-text menus do on the current canvas; the editing screen implements it while a canvas is open.
// An operation a canvas does not implement adds nothing.
class LMAddTextCanvasActions {
public:
    virtual ~LMAddTextCanvasActions() = default;

    virtual void addHeading() { }
    virtual void addSubheading() { }
    virtual void addSmallText() { }
    // Opens the speech-bubble chooser on the bottom tool navigation.
    virtual void showBubbleChooser() { }
    // The meme text flow (standard captions first on a free or style-less canvas, then the dialog).
    virtual void addMemeText() { }
    virtual void selectKeepCalm() { }
    virtual void addTextTemplate(const base::Json& document) { (void)document; }
    // A text entered on the entry screen, as a plain text.
    virtual void addText(
        const std::string& text, const std::string& fontName, text::TextAlignment alignment, bool underline)
    {
        (void)text, (void)fontName, (void)alignment, (void)underline;
    }
    // Whether the canvas is a meme canvas (then only speech bubbles are offered among the styles).
    virtual bool isMemeCanvas() const { return false; }
    // The screen that presents the text entry screen.
    virtual WeakRef<ui::ViewController> presenter() const { return {}; }
};
// The actions of the open canvas; installing returns the token that keeps them in force.
base::Installed<std::shared_ptr<LMAddTextCanvasActions>>& addTextCanvasActions();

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

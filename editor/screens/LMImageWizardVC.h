#pragma once

#include <functional>
#include <optional>
#include <string>

#include "controls/LMSelectPhotoBaseVC.h"
#include "photoedit/crop/LMCropViewController.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"

namespace ui {
class Button;
class ImageView;
class Label;
}
class LMImageWizardVC;

enum class LM_Wizard_Item_Type {
    original = 0,
    crop = 1,
    cutout = 2,
    shape = 3,
};
std::optional<LM_Wizard_Item_Type> wizardItemTypeFromRawValue(int);

class LMImageWizardVCDelegate {
public:
    virtual ~LMImageWizardVCDelegate() = default;
    virtual void imageWizardVCDidFinish(
        LMImageWizardVC&, const Ref<gfx::Image>& image, const std::optional<std::string>& url)
        = 0;
};

// One choice tile of the wizard: a picture, a radio mark and a title.
class LMImageWizardItemView : public ui::View {
public:
    static Ref<LMImageWizardItemView> create(const std::string& imageName, const std::string& title);
    LMImageWizardItemView();

    bool isSelected() const { return _isSelected; }
    void setIsSelected(bool);

    void layoutSubviews() override;

private:
    Ref<ui::ImageView> igvType;
    Ref<ui::ImageView> igvRadio;
    Ref<ui::Label> lblTitle;
    bool _isSelected { false };
};

// The step between picking a still picture and using it: the picture large, and four choices (keep it, crop
// it, cut the subject out, cut it along a shape). Next hands the prepared picture to the delegate, or, opened
// from the start page, opens the editor with it. Main thread only.
class LMImageWizardVC : public controls::LMSelectPhotoBaseVC,
                        public shell::LMImageWizardInputReceiver,
                        public LMCropViewControllerDelegate,
                        public shell::LMCutoutToolDelegate {
public:
    static constexpr const char* kClassName = "LMImageWizardVC";
    static void registerScene();

    Ref<gfx::Image> image;
    std::optional<std::string> imageUrl;
    WeakRef<LMImageWizardVCDelegate> delegate;
    // The photo chooser that pushed the wizard (through its inputs) takes the result when no delegate does.
    WeakRef<shell::LMImageWizardVCDelegate> chooserDelegate;
    LM_Wizard_Item_Type mSelectMode { LM_Wizard_Item_Type::original };

    void applyImageWizardInputs(const shell::LMImageWizardInputs&) override;

    void onOriginal() { selectItem(LM_Wizard_Item_Type::original); }
    void onCrop() { selectItem(LM_Wizard_Item_Type::crop); }
    void onCutout() { selectItem(LM_Wizard_Item_Type::cutout); }
    void onShape() { selectItem(LM_Wizard_Item_Type::shape); }
    void onNext() { goNext(); }
    void onBackAction() { goBack(); }

    virtual void clearSelection();
    virtual void goNext();
    virtual void goBack();
    virtual void finish(const Ref<gfx::Image>&, const std::optional<std::string>& url);
    virtual void openCutoutTool();
    virtual void openShapeCutout();

    LMImageWizardItemView* itemView(LM_Wizard_Item_Type) const;
    ui::ImageView* mainImageView() const { return m_mainImageView.get(); }

    unsigned answeredOperations() const override { return DidCropToImage; }
    void cropViewControllerDidCropToImage(LMCropViewController&, Ref<gfx::Image>, gfx::Rect, int) override;
    // The cut-out screens' result becomes the wizard's.
    void didFinishCutout(const Ref<gfx::Image>&) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void selectItem(LM_Wizard_Item_Type);
    // The cut-out screen of that name (method chooser or shape cut-out) with the picture, pushed.
    void openCutoutScreen(std::string_view identifier);

    Ref<ui::ImageView> m_mainImageView;
    Ref<ui::Button> m_backButton;
    Ref<ui::Button> m_nextButton;
    Ref<ui::View> m_tiles;
    Ref<LMImageWizardItemView> m_originalItemView;
    Ref<LMImageWizardItemView> m_cropItemView;
    Ref<LMImageWizardItemView> m_cutoutItemView;
    Ref<LMImageWizardItemView> m_shapeItemView;
};

// A picked still picture that asked for crop or cut-out: the wizard is shown over `presenter` in a navigation
// of its own, and `didFinish` receives the prepared picture (without a URL when it was cropped or cut out).
void presentImageWizardForPick(ui::ViewController& presenter, const Ref<gfx::Image>& image,
    const std::optional<std::string>& url,
    std::function<void(const Ref<gfx::Image>&, const std::optional<std::string>&)> didFinish);

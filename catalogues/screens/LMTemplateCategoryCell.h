#pragma once

#include <optional>

#include "online/LMOnlineListCell.h"
#include "platform/base/Hook.h"
#include "shell/LMTemplateCategory.h"

// What a template category row tells the screen that shows it.
class LMTemplateCategoryCellDelegate {
public:
    virtual ~LMTemplateCategoryCellDelegate() = default;
    // Show every template of the category.
    virtual void didTapSeeAll(const shell::LMTemplateCategory&) = 0;
    // Open this template.
    virtual void didSelectTemplate(const shell::LMTemplate&) = 0;
};

// The home row of one remote template category ("lmCategoryCell"): its name, "See all" and a strip of at most
// 15 thumbnails ("lmImageCell") whose height follows the shape of the category's first thumbnail. Main thread
// only.
class LMTemplateCategoryCell final : public LMOnlineListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmCategoryCell";
    static constexpr const char* kItemReuseIdentifier = "lmImageCell";
    static constexpr size_t kMaximumItems = 15;

    static Ref<LMTemplateCategoryCell> create();
    LMTemplateCategoryCell();

    // The category's name (the row's title label).
    ui::Label& lblCategory() const { return *lblTitle; }
    // The strip's height, set by configure.
    double layoutHeightCollection { 0 };
    std::optional<shell::LMTemplateCategory> templateCategory;
    std::optional<shell::LMTemplateList> templateList;
    size_t itemCount { 0 };
    WeakRef<LMTemplateCategoryCellDelegate> delegate;
    double kMinWidth { 130 };
    double kMinHeight { 150 };

    void configure(const shell::LMTemplateCategory&);
    void onSeeAll() override;
    void layoutSubviews() override;

    size_t numberOfItems(ui::CollectionView&, size_t) override { return itemCount; }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

    // The strip height for a category whose first thumbnail is w x t, with the size constants, on a screen whose
    // shorter side is `screenShorterSide`.
    static double stripHeight(double w, double t, double minWidth, double minHeight, double screenShorterSide);

    // Opens the template chooser with a whole category over `home`; installed by the chooser's screens.
    using TemplateListOpener
        = base::Hook<void(ui::ViewController& home, const shell::LMTemplateCategory&, bool isMemeMode)>;
    static TemplateListOpener& templateListOpener();
    // The home's rows of template categories, with the home as their delegate, while the registration lives.
    [[nodiscard]] static base::HookRegistrations registerOnHome();

private:
    // The home's delegate of a row made for the home, kept with the row.
    std::shared_ptr<LMTemplateCategoryCellDelegate> m_homeDelegate;
};

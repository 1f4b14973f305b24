#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/TableViewCell.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMTemplateCategory.h"

namespace ui {
class ActivityIndicator;
class CollectionView;
class CollectionViewFlowLayout;
class Label;
class TableView;
class ViewController;
} // namespace ui

namespace controls {

// The kinds of titled rows that the home and the choosers show.
enum class LM_LIST_CELL_TYPE {
    _none,
    _loading,
    _collage,
    _cutout,
    _canvas,
    _tenor_gif,
    _giphy_gif,
    _featured_gif,
    _meme_image,
    _stock_image,
    _recent_image,
    _recent_sticker,
    _recent_project,
};

// The reuse identifier of a kind's row; none for _none.
std::optional<std::string> reuseIdentifier(LM_LIST_CELL_TYPE);

// The layout of a titled row's item strip: horizontal, the items 16 points in from the sides and 10 apart.
Ref<ui::CollectionViewFlowLayout> makeStripLayout();
// A titled row's title ("lblTitle"), alike on every row; its colour is the row's updateTitleColor's.
Ref<ui::Label> makeRowTitle(const std::string& text);

// The base of every titled row: three mode flags set by the owner on each dequeue, then the steps below.
class LMBaseListCell : public ui::TableViewCell {
public:
    LMBaseListCell();

    bool isMemeMode { false };
    bool isFromStartPage { false };
    bool isGraphicMode { false };

    Ref<ui::CollectionView> itemCollectionView;

    // Runs once after construction (what the row's nib load did): selection off, loadItems, the shared
    // image item registered on the strip, then the title colour and the mode.
    void awakeFromNib();

    virtual void updateTitleColor();
    virtual void updateMode() { }
    virtual void loadItems() { }

protected:
    // Set by subclasses that have them.
    Ref<ui::Label> lblTitle;
};

// The row shown while the remote categories load.
class LMHomeLoadingCell final : public LMBaseListCell {
public:
    LMHomeLoadingCell();

    void updateTitleColor() override;
    void layoutSubviews() override;

private:
    Ref<ui::ActivityIndicator> loadingView;
    Ref<ui::Label> lblLoading;
};

// What a chooser tells a row it hosts: the screen holding it, which becomes the row's delegate where it
// implements the row's interface (controls/ChooserRowDelegates.h), and the flags the row shows with.
struct LMRowHost {
    ui::ViewController& screen;
    bool isFromStartPage { false };
    bool isGraphicMode { false };
};

// Which row classes exist: each kind's owner registers a factory for its row under the kind, and the
// lists register every known row on their tables. A kind without a registered row is left out of the
// lists that show it, so a row whose owner is not built yet never shows as an empty row. Main thread only.
class LMHomeRowRegistry {
public:
    using RowFactory = std::function<Ref<LMBaseListCell>()>;

    static void registerRow(LM_LIST_CELL_TYPE, RowFactory);
    static bool hasRow(LM_LIST_CELL_TYPE);
    // Registers every known row on `table` under its kind's reuse identifier.
    static void registerRows(ui::TableView& table);
    // Forgets every row except the loading row, hosted rows included (between tests).
    static void reset();

    // The rows of one remote category (a template category, or a graphic category in the graphic-list
    // mode), made and configured for `home`, which becomes their delegate; registered while the registration
    // lives.
    using RemoteCategory = std::variant<shell::LMTemplateCategory, shell::LMAssetCategory>;
    using CategoryRowFactory
        = base::Hook<Ref<ui::TableViewCell>(ui::TableView&, const RemoteCategory&, ui::ViewController& home)>;
    static CategoryRowFactory::Registration registerTemplateCategoryRow(CategoryRowFactory::Function);
    static CategoryRowFactory::Registration registerGraphicCategoryRow(CategoryRowFactory::Function);
    static bool hasTemplateCategoryRow();
    static bool hasGraphicCategoryRow();
    // Null when no row is registered for the category's kind.
    static Ref<ui::TableViewCell> makeCategoryRow(ui::TableView&, const RemoteCategory&, ui::ViewController& home);

    // The rows the choosers host from other modules (the recent rows, the GIF rows), made for a host with
    // their height in its table; the row's module registers each once for the program.
    using HostedRowFactory = std::function<Ref<ui::TableViewCell>(ui::TableView&, ui::IndexPath, const LMRowHost&)>;
    static void registerHostedRow(LM_LIST_CELL_TYPE, HostedRowFactory, double height = 0);
    static bool hasHostedRow(LM_LIST_CELL_TYPE);
    // Null when no row of the kind is registered.
    static Ref<ui::TableViewCell> makeHostedRow(LM_LIST_CELL_TYPE, ui::TableView&, ui::IndexPath, const LMRowHost&);
    // 0 when no row of the kind is registered.
    static double hostedRowHeight(LM_LIST_CELL_TYPE);
    // The photo chooser's row of one featured background category, configured with it.
    using BackgroundCategoryRow
        = std::function<Ref<ui::TableViewCell>(const shell::LMAssetCategory&, const LMRowHost&)>;
    static void registerBackgroundCategoryRow(BackgroundCategoryRow);
    static bool hasBackgroundCategoryRow();
    // Null when none is registered.
    static Ref<ui::TableViewCell> makeBackgroundCategoryRow(const shell::LMAssetCategory&, const LMRowHost&);
};

// A pooled row of `identifier` from `table`, or a new one, teaching the table the row's class (`make`) on the
// first row of a host that did not register it.
Ref<ui::TableViewCell> dequeueHostedRow(
    ui::TableView&, const std::string& identifier, const std::function<Ref<ui::TableViewCell>()>& make);

// What a row made for a home list reads of that list; the home screens implement it.
class LMHomeListModes {
public:
    virtual ~LMHomeListModes() = default;
    virtual bool listsGraphics() const = 0;
    virtual bool listsMemes() const = 0;
};

} // namespace controls

#pragma once

#include <vector>

#include "catalogues/screens/LMCollageCategoryCell.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "platform/ui/lists/TableViewDelegate.h"

namespace ui {
class TableView;
}

// The collage chooser's first level ("Collage" LMCollageCategoryVC): one row per category of the catalogue
// with its first thumbnails; "See all" opens the category's grid, a tap opens the layout. It is the root of the
// chooser presented for a new collage, or pushed on the editor to change a layout. Main thread only.
class LMCollageCategoryVC final : public LMCollageListBaseVC,
                                  public LMCollageCategoryCellDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "LMCollageCategoryVC";

    ~LMCollageCategoryVC() override;

    std::vector<base::Json> arrayCollages;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Reads the edition's catalogue of AppData.
    void loadCollageCategories();
    void loadCollageCategories(const base::Json& assets);
    void onBack();

    // LMCollageCategoryCellDelegate.
    void seeAllCollages(const base::Json& categoryInfo) override;
    void openCollage(int index, const base::Json& categoryInfo) override;

    size_t numberOfRows(ui::TableView&, size_t) override { return arrayCollages.size(); }
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override;

private:
    Ref<ui::TableView> tblCollageCategories;
};

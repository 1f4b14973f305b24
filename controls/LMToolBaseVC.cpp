#include "controls/LMToolBaseVC.h"

#include "controls/LMToolPanelHost.h"
#include "platform/ui/View.h"

namespace controls {

void LMToolBaseVC::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (!isAutoUpdateToolViewHeight)
        return;
    auto canvas = LMCurrentCanvas::current();
    auto* editor = canvas ? canvas->editMainVC() : nullptr;
    if (!editor)
        return;
    if (!isMainTool) {
        editor->fitEditorAbovePanel(kPanelHeight, true);
        ui::View::animate(0.3, [editor] { editor->setDefaultToolAreaHeight(); });
        return;
    }
    editor->restoreEditorPosition(true);
}

Ref<LMEditToolCollectionViewFlowLayout> LMEditToolCollectionViewFlowLayout::create()
{
    auto layout = base::makeRef<LMEditToolCollectionViewFlowLayout>();
    layout->awakeFromNib();
    return layout;
}

void LMEditToolCollectionViewFlowLayout::awakeFromNib()
{
    setItemSize({ kCellSide, kCellSide });
    setMinimumInteritemSpacing(kInteritemSpacing);
    setMinimumLineSpacing(kLineSpacing);
    setScrollDirection(ui::ScrollDirection::Horizontal);
    setSectionInset(kSectionInset);
}

} // namespace controls

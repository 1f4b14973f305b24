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
    // The panel shows laid out at once: laid out first inside the tool area's animation, its views would grow from
    // nothing in the corner.
    ui::View::performWithoutAnimation([this] { view().layoutIfNeeded(); });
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

#pragma once

#include <string>

#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

namespace controls {

// The base of the editor's bottom tool panels. Each time a panel is about to appear it asks the editing
// screen (through the current canvas) to size the bottom tool area and keep the canvas above it. Panels
// are made by class name from the "EditorTool" storyboard. Main thread only.
class LMToolBaseVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "EditorTool";
    static constexpr double kPanelHeight = 188;

    bool isAutoUpdateToolViewHeight { true };
    bool isMainTool { false };

    // A new panel of the class registered under `identifier` (the class's own name), or null.
    template<typename T> static Ref<T> instantiate(std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        return storyboard ? storyboard->instantiate<T>(identifier) : nullptr;
    }

    void viewWillAppear(bool animated) override;
};

// The fixed cell grid of the tool bars: 58-point square cells in columns scrolling sideways.
class LMEditToolCollectionViewFlowLayout : public ui::CollectionViewFlowLayout {
public:
    static constexpr double kCellSide = 58;
    static constexpr double kInteritemSpacing = 5;
    static constexpr double kLineSpacing = 6;
    static constexpr gfx::EdgeInsets kSectionInset { 8, 3, 8, 3 };

    static Ref<LMEditToolCollectionViewFlowLayout> create();
    void awakeFromNib();
    // The height of a tool bar that shows `rows` cells in each column.
    static constexpr double barHeight(int rows)
    {
        return kSectionInset.top + rows * kCellSide + (rows - 1) * kInteritemSpacing + kSectionInset.bottom;
    }
};

} // namespace controls

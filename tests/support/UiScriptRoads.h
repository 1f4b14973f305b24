#pragma once

// Header only: the lines of the roads many UI scripts share, so that a change to one of them (an identifier, a
// wait a screen needs) is made once. A fragment starts and ends on a line of its own.

#include <string>

namespace testing_support::roads {

// The start page's blank canvas in the square design, its settings confirmed: the editing screen is open.
inline std::string openBlankSquareCanvas()
{
    return "\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_Square\nwait 1.0\ntap #btnOK\nwait 0.5\n";
}

// The same from a start page that has just been shown.
inline std::string blankSquareCanvas()
{
    return "\nwait 1.5" + openBlankSquareCanvas();
}

// The blank canvas's Images tool, which opens the library picker (or the photo chooser where it is registered).
inline std::string blankCanvasImagesTool()
{
    return blankSquareCanvas() + "tap #tool_Images\nwait 1.0\n";
}

// The editing screen's Stickers tool, open on its catalogue.
inline std::string stickersTool()
{
    return "\ntap #tool_Stickers\nwait 1.5\nsettle\nexpect #tblCategories\n";
}

// The start page's Edit Photo tool, which opens the library picker (or the photo chooser where it is
// registered).
inline std::string editPhotoTool()
{
    return "\nwait 1.5\ntap #homeTool.home_tool_edit_photo\nwait 1.0\n";
}

// A word searched from the start page's search bar.
inline std::string homeSearch(const std::string& word)
{
    return "\ntap #mSearchBar\ntype \"" + word + "\"\nkey return\n";
}

// The start page's Meme tool, found by scrolling the tool strip.
inline std::string memeTool()
{
    return "\nwait 1.5\ndrag #toolCollectionView by -300 0 0.4\nwait 0.5\ntap #homeTool.home_tool_jestora\nwait "
           "1.0\n";
}

// The canvas size dialog filled in (not yet confirmed).
inline std::string canvasSizeTyped(int width, int height)
{
    return "\nexpect #txfWidth\ntap #txfWidth\ntype \"" + std::to_string(width) + "\"\ntap #txfHeight\ntype \""
        + std::to_string(height) + "\"\n";
}

// The canvas panel's Size: the design size list scrolled to its Custom cell, and a size typed in its dialog (not yet
// confirmed).
inline std::string canvasSizeListCustom(int width, int height)
{
    return "\ntap #btnChangeSize\nwait 1.0\nexpect #designCollectionView\ndrag #designCollectionView by 0 -500 "
           "0.6\nwait "
           "1.0\ndrag #designCollectionView by 0 -500 0.6\nwait 1.0\ntap #designCell_Custom\nwait 0.5\n"
        + canvasSizeTyped(width, height);
}

// A picture of the library picker's grid (the centre of its cell) added.
inline std::string addPicked(const std::string& cell)
{
    return "\ntap " + cell + "\ntap \"Add\"\nwait 1.0\n";
}

// A picture of the library picker's grid added through the image wizard as it is.
inline std::string addedThroughTheWizard(const std::string& cell)
{
    return addPicked(cell) + "tap #wizardNext\nwait 1.0\n";
}

// The editor's share button, then a save button of the save screen (a screenshot of that screen first when
// named).
inline std::string shareThenSave(const std::string& button = "#btnSaveImage", const std::string& screenshot = {})
{
    return "\ntap #btnShare\nwait 1.5\nexpect " + button + "\n"
        + (screenshot.empty() ? std::string() : "screenshot " + screenshot + "\n") + "tap " + button + "\n";
}

// A screenshot in the light appearance and one in the dark, ending light.
inline std::string inBothAppearances(const std::string& screenshot)
{
    return "\nscreenshot " + screenshot + "\nappearance dark\nscreenshot " + screenshot + "-dark\nappearance light\n";
}

} // namespace testing_support::roads

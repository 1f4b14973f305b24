/*
 * Pins the text of the notification name constants with one table and one loop. A constant whose
 * value is edited, even only to tidy its spelling, fails here.
 */
#include "shell/NotificationNames.h"

#include <gtest/gtest.h>

namespace {

// Other code matches these texts exactly, including their uneven capitalisation and suffixes.
TEST(NotificationNamesTest, NamesAreExact)
{
    // Each row pairs the constant, held by reference, with the text written out by hand, so the
    // expected side can't follow a change of the constant. The texts don't always repeat the
    // constant's name: changeEffectStrengthValueNotification must stay
    // "LM_changeEffectStrengthValue", without the ending.
    const std::pair<const std::string&, const char*> cases[] = {
        { shell::scrollToTopNotification, "LM_scrollToTopNotification" },
        { shell::gotoHomeScreenNotification, "LM_gotoHomeScreenNotification" },
        { shell::addCanvasBackgroundImageNotification, "LM_addCanvasBackgroundImageNotification" },
        { shell::changeSelectedMaskInCollageNotification, "LM_changeSelectedMaskInCollageNotification" },
        { shell::didUpdateCollageInfoNotification, "LM_didUpdateCollageInfoNotification" },
        { shell::changeEffectStrengthValueNotification, "LM_changeEffectStrengthValue" },
        { shell::applyTouchupToolResultImageNotification, "LM_applyTouchupToolResultImage" },
        { shell::updateTextFontNameNotification, "LM_updateTextFontNameNotification" },
        { shell::showProjectsPageNotification, "LM_showProjectsPage" },
        { shell::refreshCutoutsNotification, "LM_refreshCutoutsNotification" },
        { shell::selectedGraphicItemNotification, "LM_selectedGraphicItemNotification" },
        { shell::didUpdateDeepLinkSearchNotification, "LM_didUpdateDeepLinkSearchNotification" },
        { shell::didUpdateInterfaceStyleNotification, "LM_didUpdateInterfaceStyle" },
        { shell::didUpdateLockStatusForObjectNotification, "LM_DidUpdateLockStatusForObject" },
        { shell::didReplaceImageForHotspotNotification, "LM_DidReplaceImageForHotspot" },
        { shell::didFetchInitialRemoteConfigNotification, "LM_DidFetchInitialRemoteConfig" },
    };
    // Comparing a const char* with a std::string compares the characters, not the pointers. EXPECT
    // lets the loop go on, so one run shows all the names that differ.
    for (auto& [constant, text] : cases)
        EXPECT_EQ(text, constant);
}

} // namespace

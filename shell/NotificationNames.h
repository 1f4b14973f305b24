#pragma once

#include <string>

namespace shell {

// The app-wide notification names, posted on the main thread through base::NotificationCenter's default
// centre. Posters and observers use these constants, never texts of their own. The texts are exact,
// capitalisation and the missing "Notification" suffixes included, because other programs and stored
// observers match them.
inline const std::string scrollToTopNotification = "LM_scrollToTopNotification";
inline const std::string gotoHomeScreenNotification = "LM_gotoHomeScreenNotification";
inline const std::string addCanvasBackgroundImageNotification = "LM_addCanvasBackgroundImageNotification";
// Object: none, or the selected collage cell.
inline const std::string changeSelectedMaskInCollageNotification = "LM_changeSelectedMaskInCollageNotification";
inline const std::string didUpdateCollageInfoNotification = "LM_didUpdateCollageInfoNotification";
inline const std::string changeEffectStrengthValueNotification = "LM_changeEffectStrengthValue";
// Object: the result image.
inline const std::string applyTouchupToolResultImageNotification = "LM_applyTouchupToolResultImage";
// Object: the chosen font name.
inline const std::string updateTextFontNameNotification = "LM_updateTextFontNameNotification";
inline const std::string showProjectsPageNotification = "LM_showProjectsPage";
inline const std::string refreshCutoutsNotification = "LM_refreshCutoutsNotification";
// Object: the picked sticker's description (a JSON object).
inline const std::string selectedGraphicItemNotification = "LM_selectedGraphicItemNotification";
inline const std::string didUpdateDeepLinkSearchNotification = "LM_didUpdateDeepLinkSearchNotification";
inline const std::string didUpdateInterfaceStyleNotification = "LM_didUpdateInterfaceStyle";
// Object: the object view whose lock changed.
inline const std::string didUpdateLockStatusForObjectNotification = "LM_DidUpdateLockStatusForObject";
inline const std::string didReplaceImageForHotspotNotification = "LM_DidReplaceImageForHotspot";
inline const std::string didFetchInitialRemoteConfigNotification = "LM_DidFetchInitialRemoteConfig";

} // namespace shell

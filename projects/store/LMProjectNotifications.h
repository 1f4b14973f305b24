#pragma once

// The notifications of the project stores. They go through base::NotificationCenter::defaultCenter(),
// synchronously, before the posting operation returns; the object, where there is one, is named below.

// A project was saved or made: std::string with the project id; no object after the start-up reconciliation.
inline constexpr const char* refreshProjectsNotification = "LM_refreshProjectsNotification";
// A project's favourite flag changed: the Ref<LMLocalProject>, already holding its new flag.
inline constexpr const char* didUpdateFavoriteInProjectNotification = "LM_didUpdateFavoriteInProjectNotification";
// Folders were added or a folder's cover changed: no object.
inline constexpr const char* refreshProjectFoldersNotification = "LM_refreshProjectFoldersNotification";
// The projects of a folder changed: the Ref<LMFolder>; no object when favourites changed.
inline constexpr const char* refreshProjectsInFolderNotification = "LM_refreshProjectsInFolderNotification";

// The recent items of a kind changed: no object.
inline constexpr const char* refreshRecentProjectsNotification = "LM_refreshRecentProjectsNotification";
inline constexpr const char* refreshRecentStickersNotification = "LM_refreshRecentStickersNotification";
inline constexpr const char* refreshRecentImagesNotification = "LM_refreshRecentImagesNotification";

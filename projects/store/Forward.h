/*
 * Names the store's classes for headers that only point to them.
 */
#pragma once

class LMAccountProvider;
class LMFolder;
class LMLocalProject;
class LMProjectFolderManager;
class LMProjectManager;
class LMRecentImage;
class LMRecentManager;
class LMRecentProject;
class LMRecentSticker;

#pragma once

// Forward declarations for the app shell, so headers elsewhere need not pull in AppData's whole world.

namespace shell {

class AppData;
class AppDataDelegate;
class AppDelegate;
class AppUtils;
class LMAchievementInfo;
class LMAppConfig;
class LMTapticEngine;
class LMUserInfo;
class LaunchServices;
class MNAppData;
class MiniAppDelegate;

class LMAsset;
struct LMAssetCategory;
struct LMAssetList;
struct LMGifAsset;
struct LMTemplate;
struct LMTemplateCategory;
struct LMTemplateList;

enum class LM_APP_TARGET;
enum class LM_EDIT_SOURCE_TYPE;
enum class LM_INTERFACE_STYLE;
enum class LM_MODE;
enum class MEME_STYLE;
enum class OpenAI_SIZE_TYPE;

} // namespace shell

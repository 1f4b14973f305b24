#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/cloud/Forward.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/Forward.h"
#include "shell/AlertRequest.h"
#include "shell/AppDataDelegate.h"
#include "shell/AppEnumerations.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMGifAsset.h"
#include "shell/LMTemplateList.h"
#include "shell/LMUserInfo.h"

class LMRecentProject;

namespace base {
class UserDefaults;
}

namespace media {
class GifMP4Writer;
}

namespace ui {
class NavigationController;
}

namespace shell {

struct LMEditorInputs;
class InterfaceStyleHost;

// The one app-wide state object: the edition, the user's stored settings, the bundle's catalogues and font
// groups, the caches of lists fetched from the web service, the stored user record, a pending search word
// and hand-off file, and the weak link to the application delegate. shared() is made at its first use (the
// edition's launch callback) and kept for the run. Main thread only.
class AppData {
public:
    // Exchanges the token an older version stored for a sign-in of its own.
    class LegacyTokenExchanger {
    public:
        virtual ~LegacyTokenExchanger() = default;
        virtual void exchangeLegacyToken(const std::string& legacyToken) = 0;
    };
    // The fonts as AppData registers and lists them: the text module's font registry, which a test overrides.
    class Fonts {
    public:
        virtual ~Fonts() = default;
        virtual base::Expected<std::vector<std::string>> registerFontFile(const std::filesystem::path&);
        virtual std::vector<std::string> fontFamilyNames();
        virtual std::vector<std::string> fontNames(const std::string& family);
    };

    // What AppData reads and calls outside itself. shared() uses the process's own; tests pass theirs.
    struct Environment {
        // Null: base::UserDefaults::standard().
        Ref<base::UserDefaults> userDefaults;
        // Empty: base::Bundle::main().
        std::filesystem::path bundlePath;
        // Null: cloud::Credentials::shared(). Tokens live there (mode 0600), never in the settings file.
        cloud::Credentials* credentials { nullptr };
        // Null: cloud::RemoteConfig::shared() (the web service's address and the store's host).
        cloud::RemoteConfig* remoteConfig { nullptr };
        // Null: the web service's legacy-token exchange (LegacyTokenExchange).
        std::shared_ptr<LegacyTokenExchanger> legacyTokenExchanger;
        // Null: the text module's font registry.
        std::shared_ptr<Fonts> fonts;
        // The device is a tablet. None: the main screen's idiom says.
        std::optional<bool> isPad;
        // Null: the application's windows (ApplicationStyleHost). Must outlive AppData.
        InterfaceStyleHost* interfaceStyleHost { nullptr };
        // Null: the toolkit's alert on the given screen.
        AlertPresenter presentAlert;
    };

    static AppData& shared();

    // Runs the initialisation: catalogues and fonts, device flag, stored settings and user record, the
    // collage limit, the legacy-token migration and the interface style.
    explicit AppData(Environment);
    AppData(const AppData&) = delete;
    AppData& operator=(const AppData&) = delete;

    // Settings and state that screens read and set directly.
    Ref<base::UserDefaults> userDefaults;
    std::optional<LMUserInfo> me;
    base::Json featuredAssetsJSON = base::Json::object();
    // The bundle's asset catalogue, read on first use: the home shows nothing from it, and it is the largest
    // catalogue to parse. Any thread.
    const std::optional<base::Json>& assetsJsonObj() const;
    std::optional<base::Json>& assetsJsonObj();
    LM_APP_TARGET appTarget { LM_APP_TARGET::_NONE };
    bool enableExportProject { false };
    MEME_STYLE tempMemeStyle { MEME_STYLE::_NONE };
    std::optional<std::string> deepLinkSearchWord;
    bool iphoneFlag { false };
    WeakRef<AppDataDelegate> delegate;
    static constexpr std::string_view kAppDailyAIImageInfo = "AppDailyAIImageInfo";
    static constexpr std::string_view kLastTimeStamp = "last_timestamp";
    static constexpr std::string_view kAIImageCount = "ai_image_count";
    static constexpr std::int64_t kDailyAIImageQuota = 15;

    LM_INTERFACE_STYLE interfaceStyle() const { return m_interfaceStyle; }
    // The hints and intro flags as read at start; the setters change this run's value only (callers store).
    bool isEnableAlignmentHints() const { return m_isEnableAlignmentHints; }
    bool isEnableRotationHints() const { return m_isEnableRotationHints; }
    void setEnableAlignmentHints(bool on) { m_isEnableAlignmentHints = on; }
    void setEnableRotationHints(bool on) { m_isEnableRotationHints = on; }
    bool isDisplayedCutoutIntro() const { return m_isDisplayedCutoutIntro; }
    void setDisplayedCutoutIntro(bool shown) { m_isDisplayedCutoutIntro = shown; }
    std::int64_t collageImageSelectionLimit() const { return m_collageImageSelectionLimit; }
    void setCollageImageSelectionLimit(std::int64_t limit) { m_collageImageSelectionLimit = limit; }

    // The collage being edited: its layout's options (set when a layout is applied) and whether the meme
    // collage list or the category table chose it.
    bool isEditableLayoutCollage() const { return m_isEditableLayoutCollage; }
    bool isHasCollageOverlay() const { return m_isHasCollageOverlay; }
    void setCollageLayoutOptions(bool isEditableLayout, bool hasOverlay)
    {
        m_isEditableLayoutCollage = isEditableLayout;
        m_isHasCollageOverlay = hasOverlay;
    }
    bool isMemeCollage() const { return m_isMemeCollage; }
    void setMemeCollage(bool isMeme) { m_isMemeCollage = isMeme; }

    // The bundle's font groups (favourites first, installed fonts last). The installed fonts are listed when the
    // groups are first read: only the text tools show them.
    const std::vector<base::Json>& fontCategories() const;

    // A handed-over GIF's conversion to video, kept until it has finished.
    const Ref<media::GifMP4Writer>& gifConverter() const { return m_gifConverter; }
    // The hand-off waiting to be opened (see handlePendingEditFile).
    const std::optional<std::string>& pendingEditFileUrl() const { return m_pendingEditFileUrl; }
    const std::optional<std::string>& pendingEditFileType() const { return m_pendingEditFileType; }
    // Stores a hand-off without opening it; openPendingEditFile opens it.
    void setPendingEditFileForTesting(std::optional<std::string> url, std::optional<std::string> type)
    {
        m_pendingEditFileUrl = std::move(url);
        m_pendingEditFileType = std::move(type);
    }

    // The action extension's hand-off: a file URL and its type id. Stored, then opened through the start
    // screen's navigation controller once nothing covers it; cleared only after an opener ran (or the URL
    // was refused).
    void handlePendingEditFile(const std::optional<std::string>& url, const std::optional<std::string>& type);
    void openPendingEditFile(ui::ViewController* screen);
    // The one file a hand-off may name: the shared container's "temp/action-temp-file", as a regular file
    // with no other name, in the container's own "temp" folder (not a link to one). Nothing for any other
    // URL (http(s) included).
    static std::optional<std::filesystem::path> acceptedHandOffFile(const std::string& url);
    enum class HandOffKind {
        Video,
        GIF,
        Image,
        Unknown,
    };
    // The two platform type ids decide; any other id is classed by the file's first bytes.
    static HandOffKind classifyHandOff(std::string_view type, std::span<const std::uint8_t> head);
    // What the user is told when a handed-over file does not open: it is no picture, GIF or playable video (a
    // playlist, say), or it cannot be read; or (`tooLarge`) it claims more than a picture of its size holds.
    static AlertRequest handOffFailureAlert(bool tooLarge = false);
    // A file dropped on the window. A picture or GIF goes onto the open canvas when an editing screen installed
    // dropOnEditor and takes it; otherwise a picture, GIF or video opens as a hand-off does (the home's image
    // wizard for a picture, the editor for a GIF or video). A folder, a file that is gone or unreadable, or
    // one that is no picture, GIF or video gets an alert naming it, and nothing else changes.
    void openDroppedFile(const std::filesystem::path&);
    struct DroppedMedia {
        HandOffKind kind { HandOffKind::Unknown };
        std::filesystem::path file;
        // The picture (a GIF's first frame) for Image and GIF; the GIF's bytes for GIF.
        Ref<gfx::Image> image;
        std::string gifData;
    };
    // Installed by the editor: nothing when no canvas is open; else what to tell the user, "" when the canvas
    // took it.
    static base::Hook<std::optional<std::string>(const DroppedMedia&)>& dropOnEditor();
    // The alert for a dropped file that cannot be opened, and why.
    static AlertRequest dropFailureAlert(const std::filesystem::path&, std::string_view reason);

    // What a close of the editing screen came to, told once: closed (its changes stored, or it had none), or
    // not, with why: its changes could not be stored, and the screen stays with an alert saying so.
    using EditorClosed = std::function<void(base::Expected<void>)>;
    // Installed by the editor: when an editing screen is open, asks it to go back to the start (saving a
    // changed project) and answers true. With `closed`, the close is the app's end: the save's result is told,
    // and a canvas that cannot be saved is also kept aside to be offered at the next start.
    static base::Hook<bool(EditorClosed closed)>& closeOpenEditor();

    // Interface style. True when the style changed (then stored, applied and announced).
    bool setInterfaceStyle(LM_INTERFACE_STYLE);
    void applyInterfaceStyle(bool force);
    void updateCollageImageSelectionLimit();
    // True when the onboarding screen was requested (flagship and meme editions, first time only).
    bool showOnboardingIfNeeded(ui::ViewController* screen);

    // Bundle catalogues, fonts and list caches.
    std::optional<base::Json> loadBundleJSON(std::string_view resourceName) const;
    void loadBundleCatalogues();
    std::optional<std::string> fontName(std::string_view displayName) const;
    // The 99 featured GIFs in a new random order on every call.
    std::vector<LMGifAsset> featuredGifList();
    std::vector<base::Json> installedFontList() const;
    void registerAppFonts();

    enum class CategoryListField {
        Graphic,
        Background,
    };
    // Completions of the web requests that fill the caches: each updates its cache when the answer is good
    // and then hands the cache's value to the caller, so a failed request gives the last good list.
    void storeCategoryList(bool success, const std::optional<std::vector<LMAssetCategory>>& value, CategoryListField,
        const std::function<void(const std::vector<LMAssetCategory>&)>& completion);
    void storeTextTemplateList(const std::optional<LMTemplateList>&,
        const std::function<void(const std::optional<LMTemplateList>&)>& completion);
    void storeMemeBackgroundList(
        const std::optional<LMAssetList>&, const std::function<void(const std::optional<LMAssetList>&)>& completion);
    void storeOtherAppList(
        bool success, const base::Json& value, const std::function<void(const std::vector<base::Json>&)>& completion);
    // The caches those completions fill; the setters replace a cache outright.
    const std::vector<LMAssetCategory>& graphicCategoryList() const { return m_graphicCategoryList; }
    const std::vector<LMAssetCategory>& backgroundCategoryList() const { return m_backgroundCategoryList; }
    void setCategoryList(CategoryListField, std::vector<LMAssetCategory>);
    const std::optional<LMTemplateList>& textTemplateList() const { return m_textTemplateList; }
    void setTextTemplateList(std::optional<LMTemplateList> list) { m_textTemplateList = std::move(list); }
    const std::optional<LMAssetList>& memeBackgroundList() const { return m_memeBackgroundList; }
    void setMemeBackgroundList(std::optional<LMAssetList> list) { m_memeBackgroundList = std::move(list); }
    const std::vector<base::Json>& otherAppList() const { return m_otherAppList; }
    // The list without this edition's own entry ("id" equal to the edition's raw value, ignoring case).
    std::vector<base::Json> excludeOwnApp(const std::vector<base::Json>& list) const;

    // User record, tokens and the daily AI image quota.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // The web API's bearer token ("userNewAccessToken") and an older sign-in's token ("userAccessToken"),
    // both kept in the credentials store.
    std::optional<std::string> accessToken() const;
    std::optional<std::string> legacyAccessToken() const;
    // Stores (or, with none, removes) the bearer token; for sign-in and the legacy exchange.
    base::Expected<void> setAccessToken(const std::optional<std::string>&);
    void migrateLegacyToken();
    // False when today's quota is used up, after the limit alert has been shown on `screen`.
    bool canCreateAIImage(ui::ViewController* screen);
    void addAIImages(OpenAI_SIZE_TYPE);
    // The alert canCreateAIImage shows.
    static AlertRequest aiImageLimitAlert();

    // The temporary video file in the documents folder, shared by the hand-off, downloads and the picker.
    static std::optional<base::Url> tempVideoURL();
    static std::filesystem::path tempVideoPath();
    // A new file for the trim screen's clip in the documents folder, named by this process so that a later
    // start can tell it from a running process's.
    static std::filesystem::path newTrimmedVideoPath();
    // Whether the file is the temporary video or a trimmed clip of this process: a canvas made from it reads
    // its project's copy once saved, and the file goes with the canvas.
    static bool isTemporaryVideo(const std::filesystem::path&);
    // At a start: the temporary video (no other instance of the app runs) and the trimmed clips of processes
    // that ended.
    static void removeEndedProcessesTemporaryVideos();

    // Editor openers: each makes its target screen through the storyboard factory and hands it its inputs
    // (shell/EditorInputs.h); a scene not registered yet opens nothing and says so on the console.
    void openRecentProject(const LMRecentProject&, ui::NavigationController*);
    // The editing screen with the given inputs, pushed onto `navigation` when there is one.
    void openEditorWithInputs(const LMEditorInputs&, ui::NavigationController*);
    void openBlankAppIconProject(
        const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, ui::NavigationController*);
    void openCutoutEditor(const Ref<gfx::Image>& cutoutImage, ui::NavigationController*);
    void openGraphicEditor(const std::string& url, bool isBasicShape, const std::optional<std::string>& gifData,
        ui::NavigationController*);
    void openEditorWithImage(
        const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, LM_MODE, ui::NavigationController*);
    void openEditorWithVideo(
        const std::optional<base::Url>& url, LM_MODE, ui::NavigationController*, LM_EDIT_SOURCE_TYPE);
    void openEditorForGIF(const std::optional<base::Url>& url, LM_MODE, ui::NavigationController*);
    void openEditorForVideo(const std::optional<base::Url>& url, LM_MODE, ui::NavigationController*);
    void openTemplate(const LMTemplate&, const Ref<gfx::Image>& memeBaseImage,
        const std::optional<std::string>& memeImageUrl, LM_MODE, ui::NavigationController*);
    void openMemeStyleList(
        const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, ui::NavigationController*);
    void openMemeStyleListForURL(const std::optional<base::Url>& url, LM_EDIT_SOURCE_TYPE, ui::NavigationController*);
    void openImageWizard(
        const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, LM_MODE, ui::NavigationController*);
    // The canvas-size description of a design canvas.
    static base::Json customCanvasSize(bool allowCustom, double width, double height);
    // Opens another app's product page in the store (host from the remote configuration); an absent or
    // empty identifier, or no store host, opens nothing. True when the page was opened.
    bool appStoreURL(const std::optional<std::string>& appStoreIdentifier) const;

private:
    bool m_handOffInFlight { false };

    void readStoredSettings();
    const base::Json* dailyAIImageRecordTimestamp(const base::Json& record) const;
    void presentAIImageLimitAlert(ui::ViewController* screen);

    std::filesystem::path m_bundlePath;
    // The asset catalogue, read by the first to ask for it.
    mutable std::once_flag m_assetsRead;
    mutable std::optional<base::Json> m_assets;
    cloud::Credentials* m_credentials;
    cloud::RemoteConfig* m_remoteConfig;
    std::shared_ptr<LegacyTokenExchanger> m_legacyTokenExchanger;
    std::shared_ptr<Fonts> m_fonts;
    InterfaceStyleHost* m_interfaceStyleHost { nullptr };
    AlertPresenter m_presentAlert;
    std::vector<LMGifAsset> m_featuredGifList;

    LM_INTERFACE_STYLE m_interfaceStyle { LM_INTERFACE_STYLE::_AUTO };
    mutable std::vector<base::Json> m_fontCategories;
    mutable std::once_flag m_installedFontsListed;
    bool m_isEditableLayoutCollage { false };
    bool m_isHasCollageOverlay { false };
    bool m_isMemeCollage { false };
    bool m_isDisplayedCutoutIntro { false };
    bool m_isEnableAlignmentHints { true };
    bool m_isEnableRotationHints { true };
    std::int64_t m_collageImageSelectionLimit { 0 };
    std::vector<LMAssetCategory> m_graphicCategoryList;
    std::vector<LMAssetCategory> m_backgroundCategoryList;
    std::optional<LMTemplateList> m_textTemplateList;
    std::optional<LMAssetList> m_memeBackgroundList;
    std::vector<base::Json> m_otherAppList;
    std::optional<std::string> m_pendingEditFileUrl;
    std::optional<std::string> m_pendingEditFileType;
    Ref<media::GifMP4Writer> m_gifConverter;
};

} // namespace shell

/*
 * Sets up the app-wide state, keeps the interface style in step with the windows, decides on
 * onboarding and names the temporary videos. The constructor first settles each outside service,
 * the caller's or the process's own, then loads the catalogues and reads the stored settings
 * through those services. Later style changes go through setInterfaceStyle, which stores, applies
 * and announces them. The temporary video functions are static and share one naming scheme in the
 * documents folder, by which clips are later recognised and cleared.
 */
#include "shell/AppData.h"

#include <atomic>
#include <chrono>
#include <memory>

#include <unistd.h>

#include "platform/base/Bundle.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/ProcessFiles.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/window/Screen.h"
#include "shell/ApplicationStyleHost.h"
#include "shell/LegacyTokenExchange.h"
#include "shell/NotificationNames.h"

namespace shell {

namespace {

    constexpr std::string_view kInterfaceStyleKey = "AppInterfaceStyle";
    constexpr std::string_view kAlignmentHintsKey = "AppIsAlignmentHints";
    constexpr std::string_view kRotationHintsKey = "AppIsRotationHints";
    constexpr std::string_view kCutoutIntroKey = "AppIsDisplayedCutoutIntro";
    constexpr std::string_view kUserInfoKey = "AppUserInfo";
    constexpr std::string_view kShowedOnboardingKey = "AppIsShowedOnboarding";

} // namespace

// Code run by the constructor must not call shared(), since entering a local static's
// initialisation again from within it is undefined.
AppData& AppData::shared()
{
    // Kept for the whole run, past the exit of main: nothing may find it destroyed.
    static AppData* instance = new AppData(Environment {});
    return *instance;
}

namespace {

    // The web service's exchange, with the settings and credentials this AppData uses.
    class WebServiceTokenExchanger final : public AppData::LegacyTokenExchanger {
    public:
        WebServiceTokenExchanger(cloud::RemoteConfig& remoteConfig, cloud::Credentials& credentials)
            : m_remoteConfig(remoteConfig)
            , m_credentials(credentials)
        {
        }
        void exchangeLegacyToken(const std::string& legacyToken) override
        {
            // The exchange gets this object's own settings and credentials, so an AppData made
            // with a test's Environment does not reach the shared ones.
            LegacyTokenExchange::Configuration configuration;
            configuration.remoteConfig = &m_remoteConfig;
            configuration.credentials = &m_credentials;
            LegacyTokenExchange::exchangeLegacyToken(legacyToken, nullptr, configuration);
        }

    private:
        // Both outlive the AppData that owns this exchanger (see Environment).
        cloud::RemoteConfig& m_remoteConfig;
        cloud::Credentials& m_credentials;
    };

} // namespace

base::Expected<std::vector<std::string>> AppData::Fonts::registerFontFile(const std::filesystem::path& file)
{
    return text::FontRegistry::the().registerFontFile(file);
}

std::vector<std::string> AppData::Fonts::fontFamilyNames()
{
    return text::FontRegistry::the().familyNames();
}

std::vector<std::string> AppData::Fonts::fontNames(const std::string& family)
{
    return text::FontRegistry::the().fontNames(family);
}

AppData::AppData(Environment environment)
    : userDefaults(environment.userDefaults ? environment.userDefaults : base::UserDefaults::standard())
    , m_bundlePath(environment.bundlePath.empty() ? base::Bundle::main().resourcePath() : environment.bundlePath)
    , m_credentials(environment.credentials ? environment.credentials : &cloud::Credentials::shared())
    , m_remoteConfig(environment.remoteConfig ? environment.remoteConfig : &cloud::RemoteConfig::shared())
    , m_legacyTokenExchanger(std::move(environment.legacyTokenExchanger))
    , m_fonts(environment.fonts ? std::move(environment.fonts) : std::make_shared<Fonts>())
    , m_interfaceStyleHost(
          environment.interfaceStyleHost ? environment.interfaceStyleHost : &ApplicationStyleHost::shared())
    , m_presentAlert(
          environment.presentAlert ? std::move(environment.presentAlert) : AlertPresenter(presentAlertController))
{
    // Made here and not in the initialiser list's fallback style, because it needs the two
    // pointers already settled above.
    if (!m_legacyTokenExchanger)
        m_legacyTokenExchanger = std::make_shared<WebServiceTokenExchanger>(*m_remoteConfig, *m_credentials);

    loadBundleCatalogues();
    // value_or evaluates its argument either way, so the main screen is asked even when isPad is
    // given.
    iphoneFlag = !environment.isPad.value_or(ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Pad);
    readStoredSettings();
}

void AppData::readStoredSettings()
{
    // An optional read tells a stored "off" from a setting never stored; the latter keeps the
    // member's default, which is on.
    if (auto alignment = userDefaults->optionalBool(kAlignmentHintsKey))
        m_isEnableAlignmentHints = *alignment;
    if (auto rotation = userDefaults->optionalBool(kRotationHintsKey))
        m_isEnableRotationHints = *rotation;
    me = LMUserInfo::init(userDefaults->object(kUserInfoKey));
    updateCollageImageSelectionLimit();
    m_isDisplayedCutoutIntro = userDefaults->boolValue(kCutoutIntroKey);
    migrateLegacyToken();
    // A stored number that matches no style leaves the automatic one in place.
    if (auto style = interfaceStyleFromRawValue(userDefaults->integer(kInterfaceStyleKey)))
        m_interfaceStyle = *style;
    applyInterfaceStyle(true);
}

bool AppData::setInterfaceStyle(LM_INTERFACE_STYLE style)
{
    if (style == m_interfaceStyle)
        return false;
    // The member changes first because applyInterfaceStyle reads it, and the notification goes
    // last so that observers find the new style stored and applied.
    m_interfaceStyle = style;
    userDefaults->set(kInterfaceStyleKey, static_cast<std::int64_t>(style));
    (void)userDefaults->synchronize();
    applyInterfaceStyle(false);
    base::NotificationCenter::defaultCenter().post(didUpdateInterfaceStyleNotification);
    return true;
}

void AppData::applyInterfaceStyle(bool force)
{
    // Without a window nothing is set, even when forced; m_interfaceStyle keeps the choice for a
    // later call.
    if (m_interfaceStyleHost->windowCount() == 0)
        return;
    int current = m_interfaceStyleHost->firstWindowStyle();
    // Automatic resolves to the system's style at this moment, light is 1 and dark is 2. With dark
    // chosen and the first window at 1, all windows are set to 2; with the first window already at
    // 2, nothing happens unless forced. Only the first window is compared, so force is needed to
    // bring differing others into line.
    int target = 0;
    switch (m_interfaceStyle) {
    case LM_INTERFACE_STYLE::_AUTO:
        target = m_interfaceStyleHost->systemStyle();
        break;
    case LM_INTERFACE_STYLE::_LIGHT:
        target = 1;
        break;
    case LM_INTERFACE_STYLE::_DARK:
        target = 2;
        break;
    }
    if (target == current && !force)
        return;
    m_interfaceStyleHost->setOverrideStyleOfAllWindows(target);
}

void AppData::updateCollageImageSelectionLimit()
{
    // Replaces whatever setCollageImageSelectionLimit had set before.
    m_collageImageSelectionLimit = 20;
}

bool AppData::showOnboardingIfNeeded(ui::ViewController* screen)
{
    auto raw = rawValue(appTarget);
    bool isOnboardingEdition = raw == "Lumetto" || raw == "meme";
    // Read before the flag is written below, or the first call would already count as shown. The
    // flag is written in every edition, including those that have no onboarding.
    bool alreadyShown = userDefaults->boolValue(kShowedOnboardingKey);
    userDefaults->set(kShowedOnboardingKey, true);
    (void)userDefaults->synchronize();
    if (!isOnboardingEdition || alreadyShown)
        return false;
    if (auto strongDelegate = delegate.lock())
        strongDelegate->showOnboardingScreenIn(screen);
    return true;
}

std::optional<base::Url> AppData::tempVideoURL()
{
    return base::Url::fileUrl(tempVideoPath());
}

std::filesystem::path AppData::tempVideoPath()
{
    return base::Paths::documents() / "app_temp_video.mp4";
}

namespace {

    constexpr std::string_view kTrimmedVideoPrefix = "export_video_";

} // namespace

std::filesystem::path AppData::newTrimmedVideoPath()
{
    // The counter separates clips named within the same millisecond: at stamp 5000 the first two
    // get 5000_1.mp4 and 5000_2.mp4.
    static std::atomic<unsigned> counter { 0 };
    auto stamp
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    return base::Paths::documents()
        / base::process_files::name(
            kTrimmedVideoPrefix, std::to_string(stamp) + "_" + std::to_string(++counter) + ".mp4");
}

bool AppData::isTemporaryVideo(const std::filesystem::path& file)
{
    // Paths are compared as written, without resolving links or "..", so a file in a subfolder or
    // a differently spelled path to the same folder does not count.
    if (file.parent_path() != base::Paths::documents())
        return false;
    if (file == tempVideoPath())
        return true;
    auto owner = base::process_files::processOf(file.filename().string(), kTrimmedVideoPrefix);
    // A name that yields no process, or another process's clip, is not ours, and its file must not
    // go with this run's canvas.
    return owner && *owner == ::getpid();
}

void AppData::removeEndedProcessesTemporaryVideos()
{
    std::error_code ignored;
    // This name carries no process id, so the file is removed whoever wrote it; call this before
    // the run stores its own temporary video. The error code keeps a failed removal from throwing.
    std::filesystem::remove(tempVideoPath(), ignored);
    base::process_files::removeLeftovers(base::Paths::documents(), kTrimmedVideoPrefix);
}

} // namespace shell

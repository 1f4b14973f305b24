#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/ui/Forward.h"

namespace base {
class UserDefaults;
}

namespace shell {

// How the rating prompt is set up: when it is due (-1 switches a test off) and its alert's texts (none: the
// standard text, with the app's name for "%@"). The app installs its settings at launch and holds them for its
// life; a test installs its own, in force until its registration goes.
struct LMRaterSettings {
    int daysUntilPrompt { -1 };
    int usesUntilPrompt { -1 };
    int significantUsesUntilPrompt { -1 };
    int daysBeforeReminding { -1 };
    bool debugMode { false };
    bool showLaterButton { true };
    bool resetWhenAppUpdated { true };
    std::optional<std::string> appID;
    std::optional<std::string> appName;
    std::optional<std::string> alertTitle;
    std::optional<std::string> alertMessage;
    std::optional<std::string> alertCancelTitle;
    std::optional<std::string> alertRateTitle;
    std::optional<std::string> alertRateLaterTitle;
};

// When the rating prompt is due: launches, finished exports and days since the first use of this app
// version, counted in the standard user defaults. One shared instance. Main thread.
class UsageDataManager {
public:
    static constexpr const char* kFirstUseDate = "keyLMRaterFirstUseDate";
    static constexpr const char* kUseCount = "keyLMRaterUseCount";
    static constexpr const char* kSignificantEventCount = "keyLMRaterSignificantEventCount";
    static constexpr const char* kRateDone = "keyLMRaterRateDone";
    static constexpr const char* kTrackingVersion = "keyLMRaterTrackingVersion";
    static constexpr const char* kReminderRequestDate = "keyLMRaterReminderRequestDate";

    static UsageDataManager& shared();
    explicit UsageDataManager(Ref<base::UserDefaults>);

    Ref<base::UserDefaults> userDefaults;

    // Seconds since 1970; records now when nothing is stored.
    double firstUseDate();
    bool ratingConditionsHaveBeenMet();
    // Starts the counts afresh, recording the version of the app they count for when given, in one write; the
    // launch count starts at `useCount` (a launch that starts them afresh counts itself in the same write).
    void reset(std::optional<std::string> trackingVersion = std::nullopt, std::int64_t useCount = 0);

private:
    void countIn(Ref<base::UserDefaults>);
};

// Counts launches and exports and asks for a rating with its own alert ("Rate", "Remind me later",
// "No, Thanks"); rating opens the app's product page in the browser. Main thread.
class LMRater {
public:
    static LMRater& shared();

    static base::Installed<LMRaterSettings>& settingsSlot();
    // The settings in force: the newest installed, else the defaults (every test off).
    static LMRaterSettings settings() { return settingsSlot().value(); }

    // When the prompt is due, read from and written to the settings in force (the app's, installed at launch);
    // a change lasts as long as those settings do. Before any are installed there is nothing to change.
    static int daysUntilPrompt() { return settings().daysUntilPrompt; }
    static void setDaysUntilPrompt(int days) { changeSettings(&LMRaterSettings::daysUntilPrompt, days); }
    static int usesUntilPrompt() { return settings().usesUntilPrompt; }
    static void setUsesUntilPrompt(int uses) { changeSettings(&LMRaterSettings::usesUntilPrompt, uses); }
    static int significantUsesUntilPrompt() { return settings().significantUsesUntilPrompt; }
    static void setSignificantUsesUntilPrompt(int uses)
    {
        changeSettings(&LMRaterSettings::significantUsesUntilPrompt, uses);
    }
    static int daysBeforeReminding() { return settings().daysBeforeReminding; }
    static void setDaysBeforeReminding(int days) { changeSettings(&LMRaterSettings::daysBeforeReminding, days); }
    static bool debugMode() { return settings().debugMode; }
    static void setDebugMode(bool on) { changeSettings(&LMRaterSettings::debugMode, on); }

    // Version tracking (a new version starts the counters again), then one more use.
    static void appLaunched(std::optional<std::string> currentVersion);
    static void incrementSignificantUsageCount();
    // Shows the prompt from `host` when it is due; true when it was due.
    static bool checkWithHost(ui::ViewController* host);
    // The same over whatever is in front in the key window (the screen the others presented last).
    static bool checkOnFrontScreen();
    // Opens the store page and marks the prompt done; without a store page set up, says so on `host`.
    static void rateAppWithHost(ui::ViewController* host);
    static void reset() { UsageDataManager::shared().reset(); }
    static bool isRateDone();

    void incrementUsageCount();
    // The own alert on `host` (nothing without one).
    void showRatingAlert(ui::ViewController* host, bool customAlert);

    // The custom text as it is, else the key's text with the app's name for "%@".
    static std::string localizedText(const std::optional<std::string>& custom, const std::string& key);
    // True when the store page was opened.
    static bool openReviewPage();

private:
    template<typename Value> static void changeSettings(Value LMRaterSettings::*field, Value value)
    {
        // The slot hands its newest value out read-only; the rater changes its own settings in place.
        if (auto* installed = const_cast<LMRaterSettings*>(settingsSlot().current()))
            installed->*field = value;
    }
};

} // namespace shell

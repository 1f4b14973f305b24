/*
 * Runs AppData against temporary settings and bundle files, with recorders in place of the
 * windows, the fonts and the token exchange. Stored state has to be written before AppData is
 * built, because construction already reads the settings, applies the interface style, registers
 * the bundle's fonts and starts a token exchange. Tests then compare return values, the stored
 * settings and what the recorders saw. Where a test needs a second, clean state it puts another
 * TempHome in place and builds a new AppData.
 */
#include "shell/AppData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ShellTestSupport.h"
#include "platform/base/Date.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/InterfaceStyleHost.h"
#include "shell/NotificationNames.h"
#include "tests/support/TempHome.h"

namespace {

using namespace shell;
using shell_testing::writeJson;
using shell_testing::writeText;

// Plays the app's windows. An override is recorded and also becomes the current style, so a later
// unforced call finds the windows already matching and can leave them alone.
class RecordingStyleHost final : public InterfaceStyleHost {
public:
    size_t windowCount() const override { return windows; }
    int firstWindowStyle() const override { return current; }
    int systemStyle() const override { return system; }
    void setOverrideStyleOfAllWindows(int style) override
    {
        overrides.push_back(style);
        current = style;
    }

    // Starts with one window whose style equals the system's. An override recorded at launch with
    // these values can therefore only come from a forced update.
    size_t windows { 1 };
    int current { 1 };
    int system { 1 };
    std::vector<int> overrides;
};

// Answers that onboarding was shown and counts the requests, which lets a test tell a real request
// from a call that was turned away.
class RecordingDelegate final : public AppDataDelegate {
public:
    bool showOnboardingScreenIn(ui::ViewController*) override
    {
        ++onboardingRequests;
        return true;
    }
    int onboardingRequests { 0 };
};

// Records the tokens handed to the exchange.
struct RecordingExchanger final : AppData::LegacyTokenExchanger {
    explicit RecordingExchanger(std::vector<std::string>& exchanged)
        : exchanged(exchanged)
    {
    }
    void exchangeLegacyToken(const std::string& token) override { exchanged.push_back(token); }
    // Refers to the fixture's vector, so the tokens stay readable after AppData and its exchanger
    // are gone. The vector has to outlive both.
    std::vector<std::string>& exchanged;
};

// Three installed families, and a record of the files registered.
struct RecordingFonts : AppData::Fonts {
    explicit RecordingFonts(std::vector<std::string>& registered)
        : registered(registered)
    {
    }
    // Keeps the bare file name, so tests can compare without the path of the temporary bundle, and
    // reports success with one font name.
    base::Expected<std::vector<std::string>> registerFontFile(const std::filesystem::path& file) override
    {
        registered.push_back(file.filename().string());
        return std::vector<std::string> { "Registered" };
    }
    // The order is not alphabetical and the system font sits in the middle, so a sorted list
    // without it must be the work of AppData.
    std::vector<std::string> fontFamilyNames() override { return { "Zeta", "System Font", "Alpha" }; }
    // Alpha gives Regular before Bold, against the alphabet, which shows whether the order of
    // faces within a family is kept.
    std::vector<std::string> fontNames(const std::string& family) override
    {
        if (family == "Alpha")
            return { "Alpha-Regular", "Alpha-Bold" };
        if (family == "System Font")
            return { "SystemFont-Regular" };
        return { family + "-Regular" };
    }
    std::vector<std::string>& registered;
};

// AppFiles supplies the bundle folder, the credentials and the remote configuration. As a base
// class it is built before the recorders below and destroyed after them.
class AppDataTest : public testing::Test, protected shell_testing::AppFiles {
protected:
    // Passes raw pointers to the credentials, the remote configuration and the style host, so an
    // AppData built from the result must not outlive the fixture. Tests change single fields of
    // the returned value before they build their own AppData.
    AppData::Environment environment()
    {
        AppData::Environment environment;
        environment.userDefaults = base::UserDefaults::standard();
        environment.bundlePath = bundle;
        environment.credentials = &credentials;
        environment.remoteConfig = &remoteConfig;
        environment.legacyTokenExchanger = std::make_shared<RecordingExchanger>(exchanged);
        environment.fonts = std::make_shared<RecordingFonts>(registered);
        environment.interfaceStyleHost = &styleHost;
        return environment;
    }
    std::unique_ptr<AppData> make() { return std::make_unique<AppData>(environment()); }
    // Asks for the standard settings at each use, so a test that has put another TempHome in place
    // does not keep working with an object fetched earlier.
    Ref<base::UserDefaults> defaults() { return base::UserDefaults::standard(); }

    RecordingStyleHost styleHost;
    std::vector<std::string> exchanged;
    std::vector<std::string> registered;
};

TEST_F(AppDataTest, FreshInstall)
{
    // With nothing stored, both hints are on while the cut-out intro counts as not shown. A
    // missing hint key must therefore not be read as false.
    auto appData = make();
    EXPECT_TRUE(appData->isEnableAlignmentHints());
    EXPECT_TRUE(appData->isEnableRotationHints());
    EXPECT_FALSE(appData->isDisplayedCutoutIntro());
    EXPECT_EQ(LM_INTERFACE_STYLE::_AUTO, appData->interfaceStyle());
    EXPECT_FALSE(appData->me);
    EXPECT_EQ(20, appData->collageImageSelectionLimit());
    EXPECT_TRUE(appData->iphoneFlag);
    EXPECT_EQ(LM_APP_TARGET::_NONE, appData->appTarget);
    EXPECT_FALSE(appData->assetsJsonObj());
    EXPECT_TRUE(appData->featuredAssetsJSON.empty());
    EXPECT_TRUE(exchanged.empty());

    // The pad setting turns iphoneFlag off but leaves the selection limit at 20, the same as on
    // the phone.
    auto environmentForPad = environment();
    environmentForPad.isPad = true;
    AppData pad(std::move(environmentForPad));
    EXPECT_FALSE(pad.iphoneFlag);
    EXPECT_EQ(20, pad.collageImageSelectionLimit());
}

TEST_F(AppDataTest, ReadsStoredSettings)
{
    struct Case {
        const char* name;
        base::Json stored;
        LM_INTERFACE_STYLE style;
        bool alignment;
        bool rotation;
        bool cutoutIntro;
    };
    // Styles 5 and -1 lie outside the known range and fall back to automatic. Hints need a real
    // Boolean: a stored false turns them off, whereas the string "no" and the number 0 are ignored
    // and leave them on.
    const Case cases[] = {
        { "style out of range above", { { "AppInterfaceStyle", 5 } }, LM_INTERFACE_STYLE::_AUTO, true, true, false },
        { "style out of range below", { { "AppInterfaceStyle", -1 } }, LM_INTERFACE_STYLE::_AUTO, true, true, false },
        { "dark style", { { "AppInterfaceStyle", 2 } }, LM_INTERFACE_STYLE::_DARK, true, true, false },
        { "hints off", { { "AppIsAlignmentHints", false }, { "AppIsRotationHints", false } }, LM_INTERFACE_STYLE::_AUTO,
            false, false, false },
        { "hints that are no Booleans", { { "AppIsAlignmentHints", "no" }, { "AppIsRotationHints", 0 } },
            LM_INTERFACE_STYLE::_AUTO, true, true, false },
        { "cut-out intro shown", { { "AppIsDisplayedCutoutIntro", true } }, LM_INTERFACE_STYLE::_AUTO, true, true,
            true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each row its own home; otherwise the dark style or the hints of one row would
        // still be stored for the next.
        testing_support::TempHome caseHome;
        for (auto& [key, value] : c.stored.items())
            defaults()->set(key, value);
        auto appData = make();
        EXPECT_EQ(c.style, appData->interfaceStyle());
        EXPECT_EQ(c.alignment, appData->isEnableAlignmentHints());
        EXPECT_EQ(c.rotation, appData->isEnableRotationHints());
        EXPECT_EQ(c.cutoutIntro, appData->isDisplayedCutoutIntro());
    }
}

TEST_F(AppDataTest, ReadsTheStoredUserRecord)
{
    // The record is stored as an array that holds one object, and its UserName becomes the
    // accountID.
    defaults()->set("AppUserInfo", base::Json::array({ { { "UserName", "ann" }, { "hasPassword", true } } }));
    auto appData = make();
    ASSERT_TRUE(appData->me);
    EXPECT_EQ("ann", appData->me->accountID);
}

TEST_F(AppDataTest, SetInterfaceStyle)
{
    int posts = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        didUpdateInterfaceStyleNotification, [&](const base::Notification&) { ++posts; });
    auto appData = make();
    // Construction has already applied a style. Dropping that entry leaves only what
    // setInterfaceStyle adds.
    styleHost.overrides.clear();

    // Automatic is the style already, so the call returns false, posts nothing and does not even
    // write the key.
    EXPECT_FALSE(appData->setInterfaceStyle(LM_INTERFACE_STYLE::_AUTO));
    EXPECT_EQ(0, posts);
    EXPECT_FALSE(defaults()->object("AppInterfaceStyle"));

    EXPECT_TRUE(appData->setInterfaceStyle(LM_INTERFACE_STYLE::_DARK));
    EXPECT_EQ(1, posts);
    EXPECT_EQ(2, defaults()->integer("AppInterfaceStyle"));
    EXPECT_EQ(std::vector<int> { 2 }, styleHost.overrides);
    // A second AppData reads the style back from the settings. It also forces a style onto the
    // same host when built, so the overrides have to be compared before this line.
    EXPECT_EQ(LM_INTERFACE_STYLE::_DARK, make()->interfaceStyle());
    // The observer refers to the local counter, so it must be gone before the test returns.
    base::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(AppDataTest, AutomaticStyleFollowsTheSystem)
{
    styleHost.system = 2;
    auto appData = make();
    // Forced at start even when the windows already match.
    EXPECT_EQ(std::vector<int> { 2 }, styleHost.overrides);

    // The launch left the windows at 2, which equals the system style, so an unforced call writes
    // nothing.
    appData->applyInterfaceStyle(false);
    EXPECT_EQ(1u, styleHost.overrides.size());

    // Now the system asks for 1 while the windows hold 2, and this difference is enough for an
    // unforced call to write.
    styleHost.system = 1;
    appData->applyInterfaceStyle(false);
    EXPECT_EQ((std::vector<int> { 2, 1 }), styleHost.overrides);

    // Without a window, even a forced call with a changed system style writes nothing, and the
    // count stays at two.
    styleHost.windows = 0;
    styleHost.system = 2;
    appData->applyInterfaceStyle(true);
    EXPECT_EQ(2u, styleHost.overrides.size());
}

TEST_F(AppDataTest, OnboardingOnlyInItsEditionsAndOnce)
{
    auto appData = make();
    // This edition has no onboarding, yet the call still stores the flag that marks it as shown.
    appData->appTarget = LM_APP_TARGET::_VANTOR;
    EXPECT_FALSE(appData->showOnboardingIfNeeded(nullptr));
    EXPECT_TRUE(defaults()->boolValue("AppIsShowedOnboarding"));

    // Leaves behind the flag stored above, which would make the next AppData refuse its first
    // request.
    testing_support::TempHome freshHome;
    auto meme = make();
    meme->appTarget = LM_APP_TARGET::_Jestora;
    auto delegate = std::make_shared<RecordingDelegate>();
    meme->delegate = delegate;
    // The first call reaches the delegate; the second returns false without asking it again, hence
    // a count of one.
    EXPECT_TRUE(meme->showOnboardingIfNeeded(nullptr));
    EXPECT_FALSE(meme->showOnboardingIfNeeded(nullptr));
    EXPECT_EQ(1, delegate->onboardingRequests);

    // With no delegate set, the call still returns true and stores the flag.
    testing_support::TempHome withoutDelegate;
    auto flagship = make();
    flagship->appTarget = LM_APP_TARGET::_LUMETTO;
    EXPECT_TRUE(flagship->showOnboardingIfNeeded(nullptr));
    EXPECT_TRUE(defaults()->boolValue("AppIsShowedOnboarding"));
}

TEST_F(AppDataTest, MissingCataloguesFallBack)
{
    // Two kinds of unusable file: valid JSON of the wrong type, and text that does not parse. The
    // assets object is then absent, while the featured assets become an empty object, so keys can
    // be looked up in it without a null check.
    writeJson(bundle / "mobileassets.json", base::Json::array({ 1, 2 }));
    writeText(bundle / "StartScreenAssets.json", "{ not json");
    auto appData = make();
    EXPECT_FALSE(appData->assetsJsonObj());
    EXPECT_TRUE(appData->featuredAssetsJSON.is_object());
    EXPECT_TRUE(appData->featuredAssetsJSON.empty());
    // Without groups from the bundle the two built-in ones remain, favorites first and installed
    // fonts last.
    ASSERT_EQ(2u, appData->fontCategories().size());
    EXPECT_EQ("Favorites", appData->fontCategories()[0]["Name"]);
    EXPECT_EQ(true, appData->fontCategories()[0]["IsFavorite"]);
    EXPECT_EQ("Installed Fonts", appData->fontCategories()[1]["Name"]);
    EXPECT_EQ("Helvetica", appData->fontCategories()[1]["FontName"]);
    EXPECT_EQ(true, appData->fontCategories()[1]["IsSystem"]);
}

TEST_F(AppDataTest, LoadsCataloguesAndResolvesBundleContent)
{
    // A relative CDNPath is resolved against the bundle and comes back as a file URL, so
    // "content/" names the bundle's content folder. The web address in the second file is passed
    // through unchanged.
    writeJson(bundle / "mobileassets.json", { { "CDNPath", "content/" }, { "Memes", { { "ItemCount", 3 } } } });
    writeJson(bundle / "StartScreenAssets.json", { { "CDNPath", "https://cdn.example.com/assets/" } });
    writeJson(bundle / "font-categories.json",
        base::Json::array(
            { { { "Name", "Meme" }, { "FontName", "Anton-Regular" }, { "items", base::Json::array() } } }));
    auto appData = make();
    ASSERT_TRUE(appData->assetsJsonObj());
    EXPECT_EQ(base::Url::fileUrl(bundle / "content", true).absoluteString(), (*appData->assetsJsonObj())["CDNPath"]);
    EXPECT_EQ(3, (*appData->assetsJsonObj())["Memes"]["ItemCount"]);
    EXPECT_EQ("https://cdn.example.com/assets/", appData->featuredAssetsJSON["CDNPath"]);
    // The group from the file is placed between the two built-in ones, so one group in the file
    // makes three in all, and the file's own group has index 1.
    ASSERT_EQ(3u, appData->fontCategories().size());
    EXPECT_EQ("Meme", appData->fontCategories()[1]["Name"]);
    EXPECT_EQ("Installed Fonts", appData->fontCategories()[2]["Name"]);
}

TEST_F(AppDataTest, LoadBundleJsonAcceptsFragments)
{
    // A lone string is a complete JSON text, so the loader must not insist on an object or array
    // at the top.
    writeText(bundle / "fragment.json", "\"just text\"");
    auto appData = make();
    EXPECT_EQ(base::Json("just text"), appData->loadBundleJSON("fragment"));
    EXPECT_FALSE(appData->loadBundleJSON("missing"));
    EXPECT_FALSE(appData->loadBundleJSON("../outside"));
}

TEST_F(AppDataTest, FontNameTakesTheFirstMatch)
{
    // Groups are searched in order. Impact is in both One and Two, and the Anton-Regular of One
    // wins. Broken has a string where its list should be; it is passed over and does not end the
    // search.
    writeJson(bundle / "font-categories.json",
        base::Json::array({
            { { "Name", "Broken" }, { "items", "not a list" } },
            { { "Name", "One" },
                { "items",
                    base::Json::array(
                        { { { "Name", "Impact" }, { "FontName", "Anton-Regular" } }, { { "Name", "NoFace" } } }) } },
            { { "Name", "Two" },
                { "items", base::Json::array({ { { "Name", "Impact" }, { "FontName", "Other" } } }) } },
        }));
    auto appData = make();
    EXPECT_EQ("Anton-Regular", appData->fontName("Impact"));
    // NoFace is listed but has no FontName, so the result is the same as for a name found nowhere.
    EXPECT_FALSE(appData->fontName("NoFace"));
    EXPECT_FALSE(appData->fontName("Unknown"));
    // No group in the file holds Alpha. It is found among the installed fonts, where the first of
    // its two faces is returned.
    EXPECT_EQ("Alpha-Regular", appData->fontName("Alpha"));
}

TEST_F(AppDataTest, InstalledFontListIsSortedWithoutTheSystemFont)
{
    auto items = make()->installedFontList();
    std::vector<std::pair<std::string, std::string>> listed;
    for (auto& item : items)
        listed.emplace_back(item["Name"], item["FontName"]);
    // Families are sorted by name, but Alpha-Regular stays ahead of Alpha-Bold: the faces of a
    // family keep the order in which the font source gave them.
    std::vector<std::pair<std::string, std::string>> expected = {
        { "Alpha", "Alpha-Regular" },
        { "Alpha", "Alpha-Bold" },
        { "Zeta", "Zeta-Regular" },
    };
    EXPECT_EQ(expected, listed);
}

TEST_F(AppDataTest, InstalledFontsAreListedWhenTheGroupsAreFirstRead)
{
    // Counts the listings of the installed families, which hold only Alpha.
    struct CountingFonts final : RecordingFonts {
        CountingFonts(std::vector<std::string>& registered, int& listings)
            : RecordingFonts(registered)
            , listings(listings)
        {
        }
        std::vector<std::string> fontFamilyNames() override
        {
            ++listings;
            return { "Alpha" };
        }
        // Refers to the test's counter, which stays readable although AppData holds the fonts
        // object.
        int& listings;
    };
    int listings = 0;
    auto given = environment();
    // The fonts have to be exchanged before construction, because the environment is moved into
    // AppData.
    given.fonts = std::make_shared<CountingFonts>(registered, listings);
    AppData appData(std::move(given));
    EXPECT_EQ(listings, 0) << "the launch lists no font";
    EXPECT_EQ(appData.fontName("Alpha"), "Alpha-Regular");
    EXPECT_EQ(appData.fontCategories().back()["items"].size(), 2u);
    // Both reads above need the installed families, yet they were listed once, so the groups are
    // kept after the first read. The two items counted are Alpha's two faces.
    EXPECT_EQ(listings, 1);
}

TEST_F(AppDataTest, RegistersOnlyTrueTypeAndOpenTypeFilesOfTheBundle)
{
    // Mixed-case extensions show that letter case is ignored. The files are written with b before
    // a, while the expected list is sorted, so registration goes by file name.
    for (auto* name : { "b.ttf", "a.OTF", "c.woff", "d.txt", "e.Ttf" })
        writeText(bundle / "fonts" / name, "font bytes");
    // The object is dropped at once, which is enough because the fonts are registered during
    // construction.
    make();
    EXPECT_EQ((std::vector<std::string> { "a.OTF", "b.ttf", "e.Ttf" }), registered);
}

TEST_F(AppDataTest, FeaturedGifList)
{
    writeJson(bundle / "mobileassets.json", { { "CDNPath", "https://cdn.example.com/" } });
    auto appData = make();
    auto first = appData->featuredGifList();
    auto second = appData->featuredGifList();
    ASSERT_EQ(99u, first.size());
    // Sorts the addresses so that two lists can be compared by content. The order of the lists is
    // left unchecked, so a caller should not rely on it. No width is known for these GIFs, and
    // isSetSize stays false.
    auto sortedUrls = [](std::vector<LMGifAsset> list) {
        std::vector<std::string> urls;
        for (auto& gif : list) {
            EXPECT_FALSE(gif.isSetSize);
            EXPECT_FALSE(gif.width);
            urls.push_back(gif.url);
        }
        std::sort(urls.begin(), urls.end());
        return urls;
    };
    auto urls = sortedUrls(first);
    // Numbers are padded to three digits, so text order equals number order, with 001 first and
    // 099 last.
    EXPECT_EQ("https://cdn.example.com/graphics/gifs/featured_gif_001.gif", urls.front());
    EXPECT_EQ("https://cdn.example.com/graphics/gifs/featured_gif_099.gif", urls.back());
    EXPECT_EQ(urls, sortedUrls(second));
}

// Rows play a GIF's small copy where the bundle has one beside it; a GIF without one, or on a web host whose
// folder cannot be looked into, is shown itself.
TEST_F(AppDataTest, FeaturedGifsNameTheSmallCopyOnlyWhereOneIsThere)
{
    struct Case {
        const char* name;
        const char* host;
        bool copyOfFirst;
    };
    const Case cases[] = {
        { "bundle folder with small copies", "content/", true },
        { "web host", "https://cdn.example.com/", false },
    };
    // The relative "content/" resolves to this tree. GIF 001 gets a small copy beside it, named
    // with _thumb before the extension, while 002 has none.
    auto gifs = bundle / "content" / "graphics" / "gifs";
    writeText(gifs / "featured_gif_001.gif", "GIF89a");
    writeText(gifs / "featured_gif_001_thumb.gif", "GIF89a");
    writeText(gifs / "featured_gif_002.gif", "GIF89a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the catalogue of the row before, and the AppData built next reads the new one.
        // The GIF files stay in place, so the web row shows that local copies are not used for a
        // web host.
        writeJson(bundle / "mobileassets.json", { { "CDNPath", c.host } });
        auto list = make()->featuredGifList();
        // There are 99 entries although only two of the GIFs exist as files, so the list comes
        // from numbering and not from the folder's contents.
        ASSERT_EQ(99u, list.size());
        for (const auto& gif : list) {
            bool first = gif.url.ends_with("/featured_gif_001.gif");
            // With a small copy, shownUrl gives that copy; in the other branch it falls back to
            // the GIF's own address.
            if (first && c.copyOfFirst) {
                ASSERT_TRUE(gif.thumbnailUrl);
                EXPECT_EQ(base::Url::fileUrl(gifs / "featured_gif_001_thumb.gif").absoluteString(), *gif.thumbnailUrl);
                EXPECT_EQ(*gif.thumbnailUrl, gif.shownUrl());
            } else {
                EXPECT_FALSE(gif.thumbnailUrl) << gif.url;
                EXPECT_EQ(gif.url, gif.shownUrl());
            }
        }
    }
}

TEST_F(AppDataTest, OtherAppListDropsThisEditionAndSortsBySequence)
{
    auto appData = make();
    appData->appTarget = LM_APP_TARGET::_VANTOR;
    // The edition set above goes by the id ZOVOZ in this list, so that entry is dropped. Of the
    // others, x with sequence 1 comes first and y, which has no sequence, goes after it.
    base::Json answer = base::Json::array({
        { { "id", "ZOVOZ" }, { "sequence", 2 } },
        { { "id", "x" }, { "sequence", 1 } },
        { { "id", "y" } },
    });
    std::vector<base::Json> delivered;
    appData->storeOtherAppList(true, answer, [&](const std::vector<base::Json>& list) { delivered = list; });
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ("x", delivered[0]["id"]);
    EXPECT_EQ("y", delivered[1]["id"]);

    // Neither a failed request nor a successful one whose answer is no array may cost the caller
    // the list: the two entries of the first answer remain.
    appData->storeOtherAppList(
        false, base::Json::array(), [&](const std::vector<base::Json>& list) { delivered = list; });
    EXPECT_EQ(2u, delivered.size());
    appData->storeOtherAppList(
        true, base::Json("Error"), [&](const std::vector<base::Json>& list) { delivered = list; });
    EXPECT_EQ(2u, delivered.size());
}

TEST_F(AppDataTest, ExcludeOwnApp)
{
    auto appData = make();
    appData->appTarget = LM_APP_TARGET::_VANTOR;
    // An entry is dropped only when its id is a matching string. A missing id or the number 7 does
    // not match, so four of the five entries stay, in their old order.
    std::vector<base::Json> list = { { { "id", "ZOVOZ" } }, { { "id", "meme" } }, { { "name", "no id" } },
        { { "id", 7 } }, base::Json::object() };
    auto kept = appData->excludeOwnApp(list);
    ASSERT_EQ(4u, kept.size());
    EXPECT_EQ("meme", kept[0]["id"]);
}

TEST_F(AppDataTest, CachesHandBackTheLastGoodValue)
{
    auto appData = make();
    std::vector<LMAssetCategory> graphics;
    // Feeds answers into the Graphic field alone and keeps the list that the callback receives.
    auto store = [&](bool success, std::optional<std::vector<LMAssetCategory>> value) {
        appData->storeCategoryList(success, value, AppData::CategoryListField::Graphic,
            [&](const std::vector<LMAssetCategory>& list) { graphics = list; });
    };
    LMAssetCategory stickers;
    stickers.name = "Stickers";
    store(true, std::vector { stickers });
    // A failed answer does not wipe the cache, even though it brings an empty list. A successful
    // answer without a value, stored further down, does not either.
    store(false, std::vector<LMAssetCategory> {});
    ASSERT_EQ(1u, graphics.size());
    EXPECT_EQ("Stickers", graphics[0].name);
    store(true, std::nullopt);
    EXPECT_EQ(1u, graphics.size());
    // The fields are kept apart, so filling Graphic leaves the background list empty.
    EXPECT_TRUE(appData->backgroundCategoryList().empty());

    std::optional<LMTemplateList> templates;
    LMTemplate textTemplate;
    textTemplate.templateID = "t1";
    appData->storeTextTemplateList(
        LMTemplateList { { textTemplate } }, [&](const std::optional<LMTemplateList>& list) { templates = list; });
    // An answer without a list leaves the earlier one with t1 in effect.
    appData->storeTextTemplateList(std::nullopt, [&](const std::optional<LMTemplateList>& list) { templates = list; });
    ASSERT_TRUE(templates);
    EXPECT_EQ("t1", templates->templates.at(0).templateID);

    std::optional<LMAssetList> memes;
    // Nothing was stored before this call, so there is no earlier list to fall back on and the
    // result stays empty.
    appData->storeMemeBackgroundList(std::nullopt, [&](const std::optional<LMAssetList>& list) { memes = list; });
    EXPECT_FALSE(memes);
}

TEST_F(AppDataTest, TokensLiveInTheCredentialsStore)
{
    auto appData = make();
    EXPECT_FALSE(appData->accessToken());
    ASSERT_TRUE(appData->setAccessToken("bearer-secret").hasValue());
    EXPECT_EQ("bearer-secret", appData->accessToken());
    EXPECT_EQ("bearer-secret", credentials.token("userNewAccessToken"));

    struct stat info { };
    // The mask cuts the file type out of st_mode. What remains must be 0600, so only the owner can
    // read or write the tokens.
    ASSERT_EQ(0, stat(credentials.file().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    auto settings = base::readFile(defaults()->filePath()).valueOr("");
    EXPECT_EQ(std::string::npos, settings.find("bearer-secret"));

    // A token someone left in the plain settings is not taken for one.
    defaults()->set("userAccessToken", "plain");
    // legacyAccessToken looks in the credentials store while stringForKey reads the plain
    // settings, so the same key gives two different answers.
    EXPECT_FALSE(appData->legacyAccessToken());
    EXPECT_EQ("plain", appData->stringForKey("userAccessToken"));
    // stringForKey returns stored strings only and does not turn a number into text.
    defaults()->set("AppInterfaceStyle", 1);
    EXPECT_FALSE(appData->stringForKey("AppInterfaceStyle"));

    ASSERT_TRUE(appData->setAccessToken(std::nullopt).hasValue());
    EXPECT_FALSE(appData->accessToken());
}

TEST_F(AppDataTest, LegacyTokenMigration)
{
    struct Case {
        const char* name;
        std::optional<std::string> legacy;
        std::optional<std::string> bearer;
        bool exchanges;
    };
    // An exchange needs a legacy token that is not empty and a bearer token that is absent or
    // empty. So "old-token" beside "" is exchanged, but "old-token" beside "new-token" is not.
    const Case cases[] = {
        { "legacy only", "old-token", std::nullopt, true },
        { "legacy and an empty bearer token", "old-token", "", true },
        { "bearer token already there", "old-token", "new-token", false },
        { "empty legacy token", "", std::nullopt, false },
        { "no tokens", std::nullopt, std::nullopt, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome caseHome;
        // Each row gets its own store, because a bearer token left by one row would block the
        // exchange in the next. It is declared before AppData, which keeps a pointer to it.
        cloud::Credentials caseCredentials(caseHome.path() / "credentials.json");
        if (c.legacy) {
            ASSERT_TRUE(caseCredentials.setToken("userAccessToken", *c.legacy).hasValue());
        }
        if (c.bearer) {
            ASSERT_TRUE(caseCredentials.setToken("userNewAccessToken", *c.bearer).hasValue());
        }
        exchanged.clear();
        auto caseEnvironment = environment();
        caseEnvironment.credentials = &caseCredentials;
        AppData appData(std::move(caseEnvironment));
        EXPECT_EQ(c.exchanges ? std::vector<std::string> { *c.legacy } : std::vector<std::string> {}, exchanged);
        // The legacy token is still in the store afterwards, also in the rows that hand it to the
        // exchanger.
        EXPECT_EQ(c.legacy, caseCredentials.token("userAccessToken"));
    }
}

TEST_F(AppDataTest, DailyAIImageQuota)
{
    // Pins the clock, so that "today" cannot change during the run and the stored time stamp can
    // be compared exactly.
    base::Date now(1'700'000'000);
    base::ScopedFixedNow fixedNow(now);
    // One day has 86'400 seconds, which puts yesterday at 1'699'913'600.
    double yesterday = now.secondsSince1970() - 86'400;
    struct Case {
        const char* name;
        std::optional<base::Json> record;
        bool allowed;
        OpenAI_SIZE_TYPE size;
        std::int64_t countAfter;
    };
    // A square image adds 1 to the count, a portrait or landscape one adds 2. The limit of 15 is
    // tested against the count before the image: 14 is still allowed, and a landscape image then
    // takes it to 16. A record from yesterday starts again at zero, so 15 becomes 1. A record,
    // count or stamp of an unexpected type also starts from zero. The stamp has to be a
    // floating-point number; a whole-number stamp of today does not count as today's.
    const Case cases[] = {
        { "no record, portrait", std::nullopt, true, OpenAI_SIZE_TYPE::portrait, 2 },
        { "14 today, landscape", base::Json { { "last_timestamp", now.secondsSince1970() }, { "ai_image_count", 14 } },
            true, OpenAI_SIZE_TYPE::landscape, 16 },
        { "15 yesterday, square", base::Json { { "last_timestamp", yesterday }, { "ai_image_count", 15 } }, true,
            OpenAI_SIZE_TYPE::square, 1 },
        { "damaged count today", base::Json { { "last_timestamp", now.secondsSince1970() }, { "ai_image_count", "9" } },
            true, OpenAI_SIZE_TYPE::square, 1 },
        { "time stamp of another type", base::Json { { "last_timestamp", "today" }, { "ai_image_count", 20 } }, true,
            OpenAI_SIZE_TYPE::square, 1 },
        { "whole-number stamp of today, count used up",
            base::Json { { "last_timestamp", std::int64_t(now.secondsSince1970()) }, { "ai_image_count", 15 } }, true,
            OpenAI_SIZE_TYPE::square, 1 },
        { "floating stamp of today, count used up",
            base::Json { { "last_timestamp", now.secondsSince1970() }, { "ai_image_count", 15 } }, false,
            OpenAI_SIZE_TYPE::square, 16 },
        { "record of another type", base::Json("full"), true, OpenAI_SIZE_TYPE::landscape, 2 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome caseHome;
        if (c.record)
            defaults()->set("AppDailyAIImageInfo", *c.record);
        auto appData = make();
        EXPECT_EQ(c.allowed, appData->canCreateAIImage(nullptr));
        // Adding does not check the quota itself: the refused row still goes from 15 to 16.
        // Callers have to ask canCreateAIImage first.
        appData->addAIImages(c.size);
        auto stored = defaults()->dictionary("AppDailyAIImageInfo");
        ASSERT_TRUE(stored);
        EXPECT_EQ(c.countAfter, (*stored)["ai_image_count"]);
        EXPECT_EQ(now.secondsSince1970(), (*stored)["last_timestamp"].get<double>());
    }
}

TEST_F(AppDataTest, UsedUpQuotaShowsTheLimitAlert)
{
    base::ScopedFixedNow fixedNow(base::Date(1'700'000'000));
    defaults()->set("AppDailyAIImageInfo", { { "last_timestamp", 1'700'000'000.0 }, { "ai_image_count", 15 } });
    std::vector<AlertRequest> shown;
    auto alertEnvironment = environment();
    // Collects the alert instead of presenting it. The lambda refers to shown, which is declared
    // before AppData and so outlives it.
    alertEnvironment.presentAlert = [&](ui::ViewController*, AlertRequest alert) {
        shown.push_back(std::move(alert));
        return true;
    };
    AppData appData(std::move(alertEnvironment));
    EXPECT_FALSE(appData.canCreateAIImage(nullptr));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Sorry!", shown[0].title);
    ASSERT_TRUE(shown[0].message);
    // The message names the limit, so it has to change along with the limit of 15.
    EXPECT_NE(std::string::npos, shown[0].message->find("15"));
    ASSERT_EQ(1u, shown[0].actions.size());
    EXPECT_EQ("OK", shown[0].actions[0].title);

    // Two days are 172'800 seconds, enough to leave the calendar day in any time zone. The same
    // AppData then allows images again, so the age of the record is judged at each call and not
    // once at launch.
    fixedNow.set(base::Date(1'700'000'000 + 2 * 86'400));
    EXPECT_TRUE(appData.canCreateAIImage(nullptr));
}

TEST_F(AppDataTest, EditorOpenersWithoutTheirSceneSaySo)
{
    std::vector<std::string> lines;
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    auto appData = make();
    // Drops whatever construction logged, so that the single line counted below comes from the
    // opener.
    lines.clear();
    // The environment names no editor scene, and the call must then report this in one log line
    // and return.
    appData->openEditorForGIF(std::nullopt, LM_MODE::_DESIGN, nullptr);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("not available"));
}

TEST_F(AppDataTest, CustomCanvasSize)
{
    // The first argument comes back as AllowCustom, the other two as width and height inside the
    // nested item. The function is static, so no AppData is needed.
    auto description = AppData::customCanvasSize(false, 1800, 1800);
    EXPECT_EQ("Custom", description["key"]);
    EXPECT_EQ("Custom", description["name"]);
    EXPECT_EQ(
        (base::Json { { "Name", "Custom" }, { "Width", 1800.0 }, { "Height", 1800.0 }, { "AllowCustom", false } }),
        description["item"]);
}

TEST_F(AppDataTest, TempVideoUrlIsInTheDocumentsFolder)
{
    // The file name is fixed, so each call names the same file in the Documents folder of the
    // current home. The URL and the path are two forms of that one place.
    auto url = AppData::tempVideoURL();
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileUrl());
    EXPECT_EQ("app_temp_video.mp4", url->lastPathComponent());
    EXPECT_EQ(home.path() / "Documents" / "app_temp_video.mp4", AppData::tempVideoPath());
}

} // namespace

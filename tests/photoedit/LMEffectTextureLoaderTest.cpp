/*
 * Checks how a texture name from an effect becomes an address, and how the picture at that address
 * is loaded, shared and kept. The first tests need no loader: they build addresses from a base
 * folder and expect nothing back for names or settings that are refused. The load tests replace
 * the fetch with one that stores its completion, so that each test decides when an answer arrives,
 * and time moves only when a test advances the manual clock. The last test goes through the
 * default fetch with real files and has to run the loop until the answer comes.
 */
#include <gtest/gtest.h>

#include <map>

#include "photoedit/LMEffectTextureLoader.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/photoedit/PhotoEffectTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

// A green picture; named apart from the effect tests' coloured one, which may share its compile unit.
Ref<gfx::Image> greenImage(int width, int height)
{
    auto context = gfx::BitmapContext::createWithPixels({ width, height }).value();
    context->context().setFillColor(gfx::Color(0, 1, 0));
    context->context().fillRect({ { 0, 0 }, { double(width), double(height) } });
    return context->makeImage();
}

const base::Url kBase = *base::Url::parse("https://content.example/effects/");

TEST(LMEffectTextureLoaderTest, PictureNamesBecomeOneEncodedPathSegment)
{
    struct Case {
        base::Json value;
        const char* expected;
    };
    // A name is percent-encoded byte by byte as UTF-8, so the accented letter in the fifth case
    // turns into two escapes. A percent sign is itself encoded, to %25, so a name is taken
    // literally and never as text that was already encoded.
    const Case cases[] = {
        { "grain.png", "https://content.example/effects/grain.png" },
        { "light leak.png", "https://content.example/effects/light%20leak.png" },
        { "100%.png", "https://content.example/effects/100%25.png" },
        { "a:b.png", "https://content.example/effects/a%3Ab.png" },
        { "caf\xC3\xA9.png", "https://content.example/effects/caf%C3%A9.png" },
        { "x;y=z&w.png", "https://content.example/effects/x%3By%3Dz%26w.png" },
        { "back\\slash.png", "https://content.example/effects/back%5Cslash.png" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto url = LMEffectTextureLoader::pictureURL(kBase, c.value);
        ASSERT_TRUE(url);
        EXPECT_EQ(c.expected, url->absoluteString());
    }
}

TEST(LMEffectTextureLoaderTest, UnsafeOrMissingNamesAreRefused)
{
    // Path separators, a double dot even inside a name, query and fragment marks, control
    // characters and values that are not text all give no address. The length 8 is passed for the
    // name with a null byte because a plain C string would end at that byte and test only "nul".
    const base::Json refused[] = { "", "..", "../secret.png", "a/b.png", "/etc/passwd", "a..b.png", "x.png?y=1",
        "x.png#top", std::string("line\nbreak.png"), std::string("tab\t.png"), std::string("nul\0.png", 8),
        "del\x7F.png", 3, nullptr, base::Json::object(), base::Json::array() };
    for (auto& value : refused) {
        SCOPED_TRACE(value.dump());
        EXPECT_FALSE(LMEffectTextureLoader::pictureURL(kBase, value));
    }
}

TEST(LMEffectTextureLoaderTest, BaseFolderComesFromTheSettingOnlyWhenHttps)
{
    auto fallback = base::Url::parse("file:///bundle/content/effects/");
    struct Case {
        const char* setting;
        const char* expected;
    };
    // A refused setting gives the fallback and not an error. An accepted one gains a closing slash
    // when it lacks it: by the rules of relative addresses, a name resolved against ".../fx" would
    // replace "fx" instead of going below it.
    const Case cases[] = {
        { "", "file:///bundle/content/effects/" },
        { "https://cdn.example/fx/", "https://cdn.example/fx/" },
        { "https://cdn.example/fx", "https://cdn.example/fx/" },
        { "http://cdn.example/fx/", "file:///bundle/content/effects/" },
        { "ftp://cdn.example/fx/", "file:///bundle/content/effects/" },
        { "file:///etc/", "file:///bundle/content/effects/" },
        { "https:///nohost/", "file:///bundle/content/effects/" },
        { "https://cdn.example/fx/?token=1", "file:///bundle/content/effects/" },
        { "not a url", "file:///bundle/content/effects/" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.setting);
        auto base = LMEffectTextureLoader::baseURLFromSetting(c.setting, fallback);
        ASSERT_TRUE(base);
        EXPECT_EQ(c.expected, base->absoluteString());
    }
    // With no fallback to return, a refused setting leaves no base folder at all.
    EXPECT_FALSE(LMEffectTextureLoader::baseURLFromSetting("http://cdn.example/", std::nullopt));
}

TEST(LMEffectTextureLoaderTest, CatalogueEffectsFolder)
{
    // The folder is the catalogue's "CDNPath" followed by the "Path" under "Effects", closed with
    // a slash so that names can be appended. A missing "Effects" entry or a path that climbs out
    // of the folder gives nothing.
    auto url = LMEffectTextureLoader::catalogueEffectsURL(
        { { "CDNPath", "file:///bundle/content/" }, { "Effects", { { "Path", "effects" } } } });
    ASSERT_TRUE(url);
    EXPECT_EQ("file:///bundle/content/effects/", url->absoluteString());
    EXPECT_FALSE(LMEffectTextureLoader::catalogueEffectsURL({ { "CDNPath", "file:///bundle/content/" } }));
    EXPECT_FALSE(LMEffectTextureLoader::catalogueEffectsURL(
        { { "CDNPath", "file:///bundle/content/" }, { "Effects", { { "Path", "../.." } } } }));
}

// Loads on the manual clock through a fetch that the test answers.
class LMEffectTextureLoaderLoadTest : public testing::Test {
protected:
    // The body runs after the members below have been built, so the fetch source can keep a
    // reference to this test. The loader is declared last and therefore destroyed first, while the
    // loop and the stored answers still exist.
    LMEffectTextureLoaderLoadTest()
    {
        LMEffectTextureLoader::Configuration configuration;
        configuration.source = std::make_shared<Fetches>(*this);
        loader = std::make_unique<LMEffectTextureLoader>(std::move(configuration));
    }

    // Goes through the loader's own source for the base folder. The result is dereferenced
    // unchecked, so pass only names that are accepted.
    base::Url url(const char* name) { return *loader->pictureURL(base::Json(name)); }

    // Keeps each fetch for the test to answer.
    class Fetches final : public photoedit::testing::FixedBaseTextures {
    public:
        explicit Fetches(LMEffectTextureLoaderLoadTest& test)
            : FixedBaseTextures(kBase)
            , m_test(test)
        {
        }
        // Nothing is completed here. The test finishes a load by calling the entry in answers, and
        // a second fetch of the same address replaces the completion stored for the first.
        void fetch(const base::Url& url, LMEffectTextureLoader::FetchLimits,
            LMEffectTextureLoader::Completion completion) override
        {
            m_test.fetches.push_back(url.absoluteString());
            m_test.answers[url.absoluteString()] = std::move(completion);
        }

    private:
        LMEffectTextureLoaderLoadTest& m_test;
    };

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    std::vector<std::string> fetches;
    std::map<std::string, LMEffectTextureLoader::Completion> answers;
    std::unique_ptr<LMEffectTextureLoader> loader;
};

TEST_F(LMEffectTextureLoaderLoadTest, LoadsJoinAndArePicturesKeptByAddress)
{
    std::vector<Ref<gfx::Image>> results;
    auto grain = url("grain.png");
    loader->load(grain, [&](Ref<gfx::Image> picture) { results.push_back(picture); });
    // This joins the load already under way: one fetch is made, and its single answer completes
    // both callers with the same picture.
    loader->load(grain, [&](Ref<gfx::Image> picture) { results.push_back(picture); });
    EXPECT_TRUE(loader->isLoading(grain));
    ASSERT_EQ(1u, fetches.size());
    EXPECT_EQ("https://content.example/effects/grain.png", fetches[0]);

    auto picture = greenImage(8, 8);
    answers[fetches[0]](picture);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ(picture, results[0]);
    EXPECT_EQ(picture, results[1]);
    EXPECT_EQ(picture, loader->cachedPicture(grain));
    EXPECT_FALSE(loader->isLoading(grain));

    // Kept: answered at once without a fetch.
    loader->load(grain, [&](Ref<gfx::Image> loaded) { results.push_back(loaded); });
    EXPECT_EQ(3u, results.size());
    EXPECT_EQ(1u, fetches.size());
}

TEST_F(LMEffectTextureLoaderLoadTest, ALoadThatOutlastsTheTimeOutFails)
{
    std::vector<Ref<gfx::Image>> results;
    bool called = false;
    auto slow = url("slow.png");
    loader->load(slow, [&](Ref<gfx::Image> picture) {
        called = true;
        results.push_back(picture);
    });
    // The clock stops half a second short of the limit, then moves one second to half a second
    // past it, so the failure is pinned to the time-out itself.
    loop.advance(LMEffectTextureLoader::kDefaultTimeoutSeconds - 0.5);
    EXPECT_FALSE(called);
    loop.advance(1);
    ASSERT_TRUE(called);
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(loader->isLoading(slow));

    // The late answer changes nothing; a new load fetches again.
    answers[fetches[0]](greenImage(2, 2));
    EXPECT_EQ(1u, results.size());
    EXPECT_FALSE(loader->cachedPicture(slow));
    // A load may be started without a completion. The fetch count of 2 shows that the failure was
    // not kept as an answer for this address.
    loader->load(slow, nullptr);
    EXPECT_EQ(2u, fetches.size());
}

TEST_F(LMEffectTextureLoaderLoadTest, OversizedPicturesAreRefused)
{
    struct Case {
        const char* name;
        int width, height;
        bool accepted;
    };
    const Case cases[] = {
        { "largest.png", LMEffectTextureLoader::kMaximumTextureDimension, 16, true },
        { "wide.png", LMEffectTextureLoader::kMaximumTextureDimension + 1, 16, false },
        { "tall.png", 16, LMEffectTextureLoader::kMaximumTextureDimension + 1, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<gfx::Image> result;
        bool called = false;
        loader->load(url(c.name), [&](Ref<gfx::Image> picture) {
            called = true;
            result = picture;
        });
        // Each case has a name of its own, so nothing is answered from the cache and the last
        // fetch belongs to this case.
        answers[fetches.back()](greenImage(c.width, c.height));
        ASSERT_TRUE(called);
        EXPECT_EQ(c.accepted, result != nullptr);
        // A refused picture is not kept either; otherwise a later load would hand it out from the
        // cache without the size check.
        EXPECT_EQ(c.accepted, loader->cachedPicture(url(c.name)) != nullptr);
    }
}

// The default fetch reads the bundle's own pictures off the main thread and nothing outside the bundle.
TEST(LMEffectTextureLoaderBundleTest, BundlePicturesLoadAndOtherFilesDoNot)
{
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
    // Set before the loader exists, so that the default fetch finds the test bundle as its bundle.
    setenv("VANTOR_BUNDLE", testing_support::bundlePath().c_str(), 1);

    auto effects = base::Url::fileUrl(testing_support::bundlePath() / "content" / "effects", true);
    LMEffectTextureLoader::Configuration configuration;
    configuration.source = std::make_shared<photoedit::testing::FixedBaseTextures>(effects);
    LMEffectTextureLoader loader(std::move(configuration));

    struct Case {
        base::Url url;
        bool loads;
    };
    // A valid PNG is written here, so the refusal of this file comes from where it lies and not
    // from a failure to decode it.
    auto outside = home.path() / "outside.png";
    {
        auto context = gfx::BitmapContext::createWithPixels({ 2, 2 }).value();
        auto png = gfx::encodePng(*context->makeImage()).value();
        FILE* file = fopen(outside.c_str(), "wb");
        ASSERT_TRUE(file);
        fwrite(png.data(), 1, png.size(), file);
        fclose(file);
    }
    const Case cases[] = {
        { *loader.pictureURL(base::Json("film_grain.png")), true },
        { *loader.pictureURL(base::Json("no_such_texture.png")), false },
        { base::Url::fileUrl(outside), false },
        { *base::Url::parse("http://127.0.0.1:9/grain.png"), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url.absoluteString());
        bool called = false;
        Ref<gfx::Image> result;
        loader.load(c.url, [&](Ref<gfx::Image> picture) {
            called = true;
            result = picture;
        });
        // The default fetch works off the main thread, so the loop has to run until the completion
        // is called. Leaving the loop body earlier would also leave that completion with
        // references to locals that are gone.
        ASSERT_TRUE(loop.runUntil([&] { return called; }));
        EXPECT_EQ(c.loads, result != nullptr);
    }
}

} // namespace

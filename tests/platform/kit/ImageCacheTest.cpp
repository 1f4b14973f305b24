/*
 * Exercises a two-level image cache: decoded images in memory, limited by pixel cost, and raw
 * bytes on disk, limited by file size. The two levels are filled and read through separate calls.
 * Both drop the least recently used entry first, and a successful lookup counts as a use, so the
 * order of lookups in these tests decides what survives. Most tests build their own cache in a
 * fresh home folder; the memory warning test uses the process-wide shared one.
 */
#include "platform/kit/ImageCache.h"

#include <fstream>
#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/IntSize.h"
#include "platform/ui/window/Application.h"
#include "tests/support/TempHome.h"

namespace {

using kit::ImageCache;

// A transparent image costs four bytes per pixel in the cache, so 10x10 comes to 400.
Ref<gfx::Image> imageOfSize(int width, int height)
{
    return gfx::Image::createTransparent(gfx::IntSize { width, height }).value();
}

class ImageCacheTest : public testing::Test {
protected:
    // Both limits default to 1 MiB, far above what the tests store, so a test sets just the limit
    // it is about. The idle budget keeps its own default unless assigned afterwards.
    ImageCache::Configuration configuration(std::size_t memoryLimit = 1 << 20, std::size_t diskLimit = 1 << 20)
    {
        return ImageCache::Configuration { m_home.path() / "Library" / "Caches" / "images", memoryLimit, diskLimit };
    }

    testing_support::TempHome m_home;
};

TEST_F(ImageCacheTest, MemoryKeepsTheMostRecentlyUsedWithinItsCost)
{
    // Each 10x10 image costs 400 bytes; three fit.
    ImageCache cache(configuration(1200));
    cache.storeImageInMemory(imageOfSize(10, 10), "https://cdn/a.png");
    cache.storeImageInMemory(imageOfSize(10, 10), "https://cdn/b.png");
    cache.storeImageInMemory(imageOfSize(10, 10), "https://cdn/c.png");
    // This lookup makes a the most recently used and leaves b the oldest, so storing d (1600
    // against 1200) pushes out b.
    ASSERT_TRUE(cache.imageFromMemory("https://cdn/a.png"));
    cache.storeImageInMemory(imageOfSize(10, 10), "https://cdn/d.png");

    EXPECT_TRUE(cache.imageFromMemory("https://cdn/a.png"));
    EXPECT_FALSE(cache.imageFromMemory("https://cdn/b.png"));
    EXPECT_TRUE(cache.imageFromMemory("https://cdn/d.png"));
    EXPECT_EQ(cache.memoryCost(), 1200u);

    // Larger than the whole budget: not kept, and nothing else is pushed out for it.
    cache.storeImageInMemory(imageOfSize(20, 20), "https://cdn/huge.png");
    EXPECT_FALSE(cache.imageFromMemory("https://cdn/huge.png"));
    // After the lookups above, c is the least recently used and would be the first to go if the
    // 1600-byte image had made room for itself.
    EXPECT_TRUE(cache.imageFromMemory("https://cdn/c.png"));

    cache.clearMemory();
    EXPECT_EQ(cache.memoryCost(), 0u);
}

TEST_F(ImageCacheTest, ImagesOnlyTheCacheHoldsStayWithinTheIdleBudget)
{
    // Each 10x10 image costs 400 bytes; two idle ones fit, in use ones do not count.
    auto config = configuration();
    config.idleMemoryCostLimit = 800;
    ImageCache cache(config);
    // Holding this reference is what marks a as in use; the other images are temporaries that only
    // the cache keeps.
    auto shown = imageOfSize(10, 10);
    cache.storeImageInMemory(shown, "https://cdn/a.png");
    for (const char* key : { "https://cdn/b.png", "https://cdn/c.png", "https://cdn/d.png" })
        cache.storeImageInMemory(imageOfSize(10, 10), key);
    // In use and idle images both count here: 400 for a plus 800 for c and d. The idle b, c and d
    // came to 1200, so b was dropped.
    EXPECT_EQ(cache.memoryCost(), 1200u);
    EXPECT_FALSE(cache.imageFromMemory("https://cdn/b.png"));
    EXPECT_EQ(cache.imageFromMemory("https://cdn/a.png"), shown);

    // Its screen lets the image go: the next store trims the idle ones, least recently used first (a was
    // just looked up).
    shown = nullptr;
    // With a now idle, a, c, d and e come to 1600; dropping c and d brings them to 800.
    cache.storeImageInMemory(imageOfSize(10, 10), "https://cdn/e.png");
    EXPECT_EQ(cache.memoryCost(), 800u);
    EXPECT_FALSE(cache.imageFromMemory("https://cdn/c.png"));
    EXPECT_FALSE(cache.imageFromMemory("https://cdn/d.png"));
    EXPECT_TRUE(cache.imageFromMemory("https://cdn/a.png"));
    EXPECT_TRUE(cache.imageFromMemory("https://cdn/e.png"));
}

TEST_F(ImageCacheTest, AMemoryWarningEmptiesTheSharedMemoryStore)
{
    auto& shared = ImageCache::shared();
    // Still held when the warning is posted, so the test shows that images in use are dropped from
    // the store as well.
    auto shown = imageOfSize(10, 10);
    shared.storeImageInMemory(shown, "https://cdn/warned.png");
    ASSERT_TRUE(shared.imageFromMemory("https://cdn/warned.png"));
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(shared.imageFromMemory("https://cdn/warned.png"));
    EXPECT_EQ(shared.memoryCost(), 0u);
}

TEST_F(ImageCacheTest, DiskStoresBytesUnderHashedNames)
{
    ImageCache cache(configuration());
    std::string layout = "<svg width='10' height='10'/>";
    for (const std::string key : { "https://cdn/layout.svg", "../../etc/passwd", "" }) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(cache.storeDataToDisk(layout, key).hasValue());
        EXPECT_EQ(cache.diskData(key), layout);
        // The key never becomes part of the path as written: names have a fixed length and files
        // sit directly in the cache folder, so a key with ".." cannot lead out of it.
        auto path = cache.diskPath(key);
        EXPECT_EQ(path.parent_path(), configuration().diskFolder);
        EXPECT_EQ(path.filename().string().size(), 64u);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(cache.diskData("https://cdn/other.svg").has_value());

    cache.removeEntry("https://cdn/layout.svg");
    EXPECT_FALSE(cache.diskData("https://cdn/layout.svg").has_value());
    cache.clearDisk();
    EXPECT_EQ(cache.diskSize(), 0u);
}

TEST_F(ImageCacheTest, DiskEvictsLeastRecentlyUsedBelowItsLimit)
{
    ImageCache cache(configuration(1 << 20, 1000));
    std::string bytes(300, 'x');
    ASSERT_TRUE(cache.storeDataToDisk(bytes, "a").hasValue());
    ASSERT_TRUE(cache.storeDataToDisk(bytes, "b").hasValue());
    ASSERT_TRUE(cache.storeDataToDisk(bytes, "c").hasValue());
    // Reading a renews it. Storing d would make 1200 bytes, so b, now the oldest, is evicted; c is
    // left unchecked.
    ASSERT_TRUE(cache.diskData("a").has_value());
    ASSERT_TRUE(cache.storeDataToDisk(bytes, "d").hasValue());

    EXPECT_LE(cache.diskSize(), 1000u);
    EXPECT_TRUE(cache.diskData("a").has_value());
    EXPECT_FALSE(cache.diskData("b").has_value());
    EXPECT_TRUE(cache.diskData("d").has_value());
    EXPECT_FALSE(std::filesystem::exists(cache.diskPath("b")));

    // One byte over the whole limit is refused with an error.
    EXPECT_FALSE(cache.storeDataToDisk(std::string(1001, 'x'), "too big").hasValue());
}

TEST_F(ImageCacheTest, EntriesOfAnEarlierRunAreFoundAndCounted)
{
    {
        // The inner scope ends this cache before the next one opens the same folder, so the later
        // one has to learn its entries from the files.
        ImageCache earlier(configuration());
        ASSERT_TRUE(earlier.storeDataToDisk("first", "https://cdn/1.png").hasValue());
        ASSERT_TRUE(earlier.storeDataToDisk("second", "https://cdn/2.png").hasValue());
    }
    // A temporary file from a write that was cut short is neither an entry nor counted.
    std::ofstream(configuration().diskFolder / ".leftover.XXXXXX") << "partial";

    ImageCache later(configuration());
    EXPECT_EQ(later.diskData("https://cdn/1.png"), "first");
    EXPECT_EQ(later.diskSize(), std::string("first").size() + std::string("second").size());
}

} // namespace

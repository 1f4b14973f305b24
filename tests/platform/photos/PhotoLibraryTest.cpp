/*
 * Checks how a photo library files images and movies under numbered names, what it refuses, and
 * how authorization gates saving. Saves go through the fixture, which starts one, runs the loop
 * until the completion arrives and hands back a path or an error. The tests then compare that
 * result with what is on disk. Both completions and authorization answers must arrive later
 * through the loop, never inside the call that asked for them.
 */
#include "platform/photos/PhotoLibrary.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using photos::AccessLevel;
using photos::AuthorizationStatus;
using photos::PhotoLibrary;

// Only the first bytes resemble a real image and the rest is filler, so the library has to pick
// the type from the start of the data without decoding a picture.
const std::vector<uint8_t> kPng = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4 };
const std::vector<uint8_t> kGif = { 'G', 'I', 'F', '8', '9', 'a', 5, 6, 7, 8, 0x3B };
const std::vector<uint8_t> kJpeg = { 0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9 };

// GoogleTest builds a new fixture object for each test, so the home and loop inherited here are
// constructed anew each time.
class PhotoLibraryTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Saves and waits for the completion, which must arrive on the main thread.
    base::Expected<std::filesystem::path> saveAndWait(const std::function<void(PhotoLibrary::Completion)>& save)
    {
        // Stays empty until the completion runs, which keeps "not called yet" apart from "called
        // with an error".
        std::optional<base::Expected<std::filesystem::path>> result;
        save([&](base::Expected<std::filesystem::path> outcome) {
            EXPECT_TRUE(loop.isCurrent());
            result = std::move(outcome);
        });
        EXPECT_FALSE(result) << "the completion must not run before save returns";
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }));
        // If the loop gives up, callers get a Timeout error to report instead of reading an empty
        // optional. The checks above are EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        return result ? *result : base::makeError(base::ErrorCode::Timeout, "no completion");
    }

    base::Expected<std::filesystem::path> saveImage(PhotoLibrary& library, std::vector<uint8_t> data)
    {
        return saveAndWait(
            [&](PhotoLibrary::Completion completion) { library.saveImageData(data, std::move(completion)); });
    }

    static std::vector<std::string> namesIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before being compared
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<uint8_t> bytesOf(const std::filesystem::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        // The streambuf iterator reads raw bytes. A formatted istream_iterator would skip
        // whitespace and lose the line breaks in kPng and the 9s, which are tabs, in kJpeg.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {});
    }
};

TEST_F(PhotoLibraryTest, ImagesAreStoredByteForByteUnderNewNames)
{
    PhotoLibrary library;
    EXPECT_EQ(library.folder(), home.photos());
    // A file the user already has keeps its name and content.
    std::ofstream(home.photos() / "IMG_0002.png") << "old";

    struct Case {
        std::vector<uint8_t> data;
        const char* expectedName;
    };
    // Numbering goes on from the existing 0002 without filling the gap at 0001, and one counter
    // serves every extension. Saving kPng twice gives two files, so equal content is not merged.
    const Case cases[]
        = { { kPng, "IMG_0003.png" }, { kPng, "IMG_0004.png" }, { kGif, "IMG_0005.gif" }, { kJpeg, "IMG_0006.jpg" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName);
        auto saved = saveImage(library, c.data);
        ASSERT_TRUE(saved.hasValue()) << saved.error().toString();
        EXPECT_EQ(saved.value(), home.photos() / c.expectedName);
        EXPECT_EQ(bytesOf(saved.value()), c.data);
    }
    // Listing the whole folder also catches stray files that a save might leave behind.
    EXPECT_EQ(namesIn(home.photos()),
        (std::vector<std::string> { "IMG_0002.png", "IMG_0003.png", "IMG_0004.png", "IMG_0005.gif", "IMG_0006.jpg" }));
    std::ifstream old(home.photos() / "IMG_0002.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

TEST_F(PhotoLibraryTest, VideosAreCopiedAndTheOriginalStays)
{
    PhotoLibrary library(home.path() / "library");
    std::filesystem::path movie = home.path() / "export_video.mp4";
    // The length is passed because the text begins with a zero byte, at which a plain C string
    // would end. The literal is split so that the f of ftyp is not read as another hex digit of
    // \x18. The pieces hold 4 and 12 bytes, 16 in all.
    std::string bytes("\0\0\0\x18"
                      "ftypisom\0\0\0\0",
        16);
    // The temporary stream closes at the end of this statement, so the movie is fully written
    // before the save reads it.
    std::ofstream(movie, std::ios::binary) << bytes << "movie data";
    auto saved
        = saveAndWait([&](PhotoLibrary::Completion completion) { library.saveVideo(movie, std::move(completion)); });
    ASSERT_TRUE(saved.hasValue()) << saved.error().toString();
    EXPECT_EQ(saved.value(), home.path() / "library" / "IMG_0001.mp4");
    EXPECT_EQ(bytesOf(saved.value()), bytesOf(movie));
    EXPECT_TRUE(std::filesystem::exists(movie));
}

TEST_F(PhotoLibraryTest, DataThatIsNoImageOrMovieIsRefused)
{
    PhotoLibrary library;
    auto text = saveImage(library, { 'h', 'e', 'l', 'l', 'o' });
    ASSERT_FALSE(text.hasValue());
    EXPECT_EQ(text.error().code, base::ErrorCode::Unsupported);
    std::ofstream(home.path() / "notes.mp4") << "not a movie";
    auto notMovie = saveAndWait([&](PhotoLibrary::Completion completion) {
        library.saveVideo(home.path() / "notes.mp4", std::move(completion));
    });
    ASSERT_FALSE(notMovie.hasValue());
    EXPECT_EQ(notMovie.error().code, base::ErrorCode::Unsupported);
    auto missing = saveAndWait([&](PhotoLibrary::Completion completion) {
        library.saveVideo(home.path() / "gone.mp4", std::move(completion));
    });
    EXPECT_FALSE(missing.hasValue());
    // Refused saves must leave nothing behind. The listing also needs the folder to exist, since
    // directory_iterator throws on a missing path.
    EXPECT_TRUE(namesIn(home.photos()).empty());
}

TEST_F(PhotoLibraryTest, OnlyAuthorizedAccessSaves)
{
    struct Case {
        const char* name;
        AuthorizationStatus status;
        // The reply given to a request, which counts only while the status is NotDetermined: a
        // library already Denied stays Denied even with Authorized here.
        AuthorizationStatus answer;
        AuthorizationStatus afterRequest;
    };
    const Case cases[] = {
        { "first request granted", AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized,
            AuthorizationStatus::Authorized },
        { "first request refused", AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied,
            AuthorizationStatus::Denied },
        { "refused before", AuthorizationStatus::Denied, AuthorizationStatus::Authorized, AuthorizationStatus::Denied },
        { "restricted", AuthorizationStatus::Restricted, AuthorizationStatus::Authorized,
            AuthorizationStatus::Restricted },
        { "limited counts as refused", AuthorizationStatus::Limited, AuthorizationStatus::Authorized,
            AuthorizationStatus::Limited },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so one created by the granted case cannot upset the later
        // check that a refused save creates none.
        std::filesystem::path folder = home.path() / c.name;
        PhotoLibrary library(folder);
        library.setAuthorizationStatusForTesting(c.status);
        library.setRequestAnswer(c.answer);
        EXPECT_EQ(library.authorizationStatus(AccessLevel::AddOnly), c.status);

        std::optional<AuthorizationStatus> answered;
        library.requestAuthorization(AccessLevel::AddOnly, [&](AuthorizationStatus status) {
            EXPECT_TRUE(loop.isCurrent());
            answered = status;
        });
        // The answer must wait for the loop, even when the status was settled beforehand.
        EXPECT_FALSE(answered);
        loop.runUntilIdle();
        ASSERT_TRUE(answered);
        EXPECT_EQ(*answered, c.afterRequest);
        EXPECT_EQ(library.authorizationStatus(AccessLevel::AddOnly), c.afterRequest);

        // The save is tried in refused cases too, because the library itself has to enforce the
        // status.
        auto saved = saveImage(library, kPng);
        EXPECT_EQ(saved.hasValue(), c.afterRequest == AuthorizationStatus::Authorized);
        if (!saved.hasValue()) {
            EXPECT_EQ(saved.error().code, base::ErrorCode::PermissionDenied);
            EXPECT_FALSE(std::filesystem::exists(folder));
        }
    }
}

TEST_F(PhotoLibraryTest, AFolderThatCannotBeMadeFailsTheSave)
{
    // A regular file in the middle of the path stops directory creation even for root, which a
    // test based on permissions would not.
    std::ofstream(home.path() / "blocked") << "a file where the folder should be";
    PhotoLibrary library(home.path() / "blocked" / "photos");
    auto saved = saveImage(library, kPng);
    ASSERT_FALSE(saved.hasValue());
    // Io rather than PermissionDenied: no status was set here, and the default one lets saves
    // through to the disk.
    EXPECT_EQ(saved.error().code, base::ErrorCode::Io);
}

} // namespace

// Files dropped on the window as SDL hands them over on X11: as a file, or, from a file manager that offers a file's
// text form before its list of files, as text naming the file. Each reaches the app as the file; text that names no
// local file reaches it as nothing.
#include "platform/host/SdlHost.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/host/DroppedText.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ApplicationDelegate.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServerTestSupport.h"

namespace host::testing {
namespace {

    constexpr const char* kTitle = "drop test";

    class DropRecorder final : public ui::ApplicationDelegate {
    public:
        void didDropFile(ui::Application&, const std::filesystem::path& file) override { dropped.push_back(file); }
        std::vector<std::filesystem::path> dropped;
    };

    std::string hostName()
    {
        char name[256] = {};
        return ::gethostname(name, sizeof(name) - 1) == 0 ? std::string(name) : std::string();
    }

    // Two real files in a temporary home. The home is declared before the paths because they are
    // built from it, and the constructor's body writes the files once those paths are set.
    class DroppedTextTest : public ::testing::Test {
    protected:
        DroppedTextTest()
        {
            std::ofstream(photo) << "picture";
            std::ofstream(spaced) << "picture";
        }
        testing_support::TempHome home;
        std::filesystem::path photo { home.path() / "photo.jpg" };
        std::filesystem::path spaced { home.path() / "my photo #1.jpg" };
    };

    TEST_F(DroppedTextTest, TextNamingALocalFileNamesItAndOtherTextNothing)
    {
        struct Case {
            std::string text;
            std::optional<std::filesystem::path> file;
        };
        // A URL may name no host, localhost or this machine, while another host gives nothing.
        // Escapes are decoded: "my%20photo%20%231.jpg" names "my photo #1.jpg". Blanks and line
        // ends around the text are dropped. The missing gone.jpg is still named when given as a
        // URL, but as a bare path it counts as plain text.
        const Case cases[] = {
            { "file://" + photo.string(), photo },
            { "file://localhost" + photo.string(), photo },
            { "file://" + hostName() + photo.string(), photo },
            { "file://" + home.path().string() + "/my%20photo%20%231.jpg", spaced },
            { "  file://" + photo.string() + "\r\n", photo },
            { photo.string(), photo },
            // A file URL is the file manager's own: a file gone since is the app's to tell about.
            { "file://" + (home.path() / "gone.jpg").string(), home.path() / "gone.jpg" },
            { (home.path() / "gone.jpg").string(), std::nullopt },
            { "file://elsewhere.example" + photo.string(), std::nullopt },
            { "https://example.com/photo.jpg", std::nullopt },
            { "a caption to drop", std::nullopt },
            { "", std::nullopt },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(fileOfDroppedText(c.text), c.file);
        }
    }

    // Runs a real SDL host against an X server of its own, with the recorder as the application's
    // delegate.
    class SdlHostDropTest : public DroppedTextTest {
    protected:
        // This is done here and not in a constructor because a skip or a failed ASSERT returns
        // from the function, and googletest then leaves out the test's body.
        void SetUp() override
        {
            if (!TestXServer::installed())
                GTEST_SKIP() << "Xvfb is not installed";
            ASSERT_TRUE(server.running()) << "the X server did not start";
            ui::Screen::main().configure({ { 200, 300 }, 1, ui::UserInterfaceIdiom::Phone });
            window = ui::Window::create();
            ui::Application::shared().setDelegate(recorder);
            auto made = SdlHost::create(loop.loop(), *window, kTitle);
            ASSERT_TRUE(made.hasValue()) << made.error().toString();
            host = std::move(made.value());
        }

        // googletest calls this after a skipped SetUp too, when host and window are still null.
        // The host was created on the window by reference, so it goes first.
        void TearDown() override
        {
            host = nullptr;
            window = nullptr;
            ui::Application::shared().reset();
        }

        // Declared ahead of the loop, window and host, so the server is up before SetUp creates
        // the host and is destroyed after them.
        TestXServer server { { 400, 400 } };
        ui::testing::ManualMainLoop loop;
        Ref<DropRecorder> recorder = base::makeRef<DropRecorder>();
        Ref<ui::Window> window;
        std::unique_ptr<SdlHost> host;
    };

    TEST_F(SdlHostDropTest, TheFirstDropReachesTheAppAsTheFileWhetherGivenAsFileOrAsText)
    {
        struct Case {
            const char* name;
            SdlHost::DroppedAs as;
            std::string item;
            std::vector<std::filesystem::path> reached;
        };
        // The same path is sent once as a file and once as text, and both must arrive as one file.
        // Words that name no file must leave the recorder empty, not hand over a path made from
        // them.
        const Case cases[] = {
            { "a file", SdlHost::DroppedAs::File, photo.string(), { photo } },
            { "a file URL as text", SdlHost::DroppedAs::Text, "file://" + photo.string(), { photo } },
            { "a path as text", SdlHost::DroppedAs::Text, photo.string(), { photo } },
            { "words as text", SdlHost::DroppedAs::Text, "a caption", {} },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Host and recorder are shared by the cases, so an earlier drop would otherwise count
            // towards this one.
            recorder->dropped.clear();
            SdlHost::queueDropForTesting(c.as, c.item);
            // One pass over the queue handles the whole drop.
            host->waitForEvents(0);
            EXPECT_EQ(recorder->dropped, c.reached);
        }
    }

} // namespace
} // namespace host::testing

// A collage made with one build and opened by another whose bundle lies elsewhere (an installed app): the
// document names the bundle's files relative to the bundle, a reader finds them in the bundle it runs with, and
// older documents that kept absolute paths into some bundle are read the same way.
#include <filesystem>

#include "editor/BundleAddresses.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/collage/MaskView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Url.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

namespace editor_canvas_test {
namespace {

    // Paths relative to a bundle's root, without a leading slash: joined to m_first or m_second
    // they name a file there, and put after "bundle:" they give the stored form, such as
    // bundle:content/collages/grid/collage003.svg.
    const char* const kLayout = "content/collages/grid/collage003.svg";
    const char* const kBackground = "content/collages/shapes/shape02.png";
    const char* const kPicture = "content/backgrounds/party/party01.jpg";

    std::string fileUrl(const std::filesystem::path& path)
    {
        return base::Url::fileUrl(path).absoluteString();
    }

    // Two bundles with the same files under different roots, both inside the temporary home. An
    // address that moves from one to the other keeps its relative part and changes only its root,
    // which is what the tests compare.
    class CollageBundleAddressesTest : public CanvasTest {
    protected:
        CollageBundleAddressesTest()
        {
            // The same SVG fixture is copied under all three names, the .png and .jpg included, so
            // these files matter for where they lie, not for what they hold; the pictures are
            // drawn in savedWithTheFirstBundle. copy_file throws if its target exists, so the
            // three paths must differ.
            for (auto* bundle : { &m_first, &m_second }) {
                for (auto* file : { kLayout, kBackground, kPicture }) {
                    std::filesystem::create_directories((*bundle / file).parent_path());
                    std::filesystem::copy_file(
                        testing_support::fixturePath("editor/collage/three-cells.svg"), *bundle / file);
                }
            }
        }

        // A collage of the first bundle's layout, its background and a cell photo of that bundle, saved while
        // the app runs with the first bundle: the project's id.
        std::string savedWithTheFirstBundle()
        {
            // Set until this function returns, so setup and the save both run with the first
            // bundle; a test picks its own bundle afterwards.
            testing_support::ScopedEnvironment bundle("VANTOR_BUNDLE", m_first.c_str());
            auto layout = base::readFile(m_first / kLayout).value();
            auto canvas = makeCanvas();
            auto inputs = canvas->inputs();
            inputs.mEditMode = shell::LM_MODE::_COLLAGE;
            inputs.dicCollageInfo = base::Json { { "SVG_DATA", layout }, { "SVG_EDIT_LAYOUT", true },
                { "HasBackground", false }, { "src", fileUrl(m_first / kLayout) },
                { "icon", fileUrl(m_first / kLayout) }, { "key", "3Grid" } };
            canvas->setInputs(inputs);
            canvas->setupEditor();
            auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
            EXPECT_TRUE(collage);
            // ASSERT macros need a function returning void, so a missing collage ends this helper
            // with an empty id, which the callers catch with ASSERT_FALSE(id.empty()).
            if (!collage)
                return {};
            collage->layoutIfNeeded();
            LMEditorViewCollage::setCollageBackground(
                *canvas, makeImage(30, 20, { 0.9, 0.8, 0.1, 1 }), fileUrl(m_first / kBackground));
            collage->arrayMaskViews()[0]->setImage(makeImage(40, 30), fileUrl(m_first / kPicture), true);
            canvas->document().setHasEdits(true);
            // The callback writes to this local through a reference, so the save has to finish
            // inside the advance below, before the function returns. The id is read from the
            // inputs after that.
            bool saved = false;
            canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) {
                saved = done;
                LMProgressHUD::dismiss();
            });
            advance(0.5);
            EXPECT_TRUE(saved);
            return canvas->inputs().localProjectId.value_or("");
        }

        // Parses the file afresh at each call, so a caller sees a save only if the clock was
        // advanced first.
        base::Json documentOf(const std::string& id)
        {
            return base::parseJson(base::readFile(projectFolder(id) / "project.lumetto").value()).value();
        }

        // Returns a reference into the document handed in, so assigning through it edits that
        // document. The collage is expected in the first child of the stage.
        static base::Json& collageItem(base::Json& document) { return document["stage"]["children"][0]["collageItem"]; }

        std::filesystem::path m_first { m_home.path() / "first build" / "resources" };
        std::filesystem::path m_second { m_home.path() / "installed" / "lib" / "resources" };
    };

    TEST_F(CollageBundleAddressesTest, AddressesAreStoredRelativeToTheBundleAndFoundInTheCurrentOne)
    {
        struct Case {
            const char* name;
            std::string address;
            // Both the expected result of storing and the input for reading back, so the second
            // check does not depend on the first one passing.
            std::string stored;
            // What the address names while the app runs with the second bundle.
            std::string current;
        };
        // In the first case the root of m_first gives way to "bundle:", and on reading "bundle:"
        // gives way to the root of m_second. The missing file lies under m_first too, but with
        // nothing on disk at content/none.svg it keeps its absolute address both ways.
        const Case cases[] = {
            { "a file of the bundle", fileUrl(m_first / kLayout), std::string("bundle:") + kLayout,
                fileUrl(m_second / kLayout) },
            { "a web address", "https://cdn.orvane.com/collages/grid/collage003.svg",
                "https://cdn.orvane.com/collages/grid/collage003.svg",
                "https://cdn.orvane.com/collages/grid/collage003.svg" },
            { "a file outside the bundle", fileUrl(m_home.path() / "photo.png"), fileUrl(m_home.path() / "photo.png"),
                fileUrl(m_home.path() / "photo.png") },
            { "a bundle file that is missing", fileUrl(m_first / "content/none.svg"),
                fileUrl(m_first / "content/none.svg"), fileUrl(m_first / "content/none.svg") },
            { "a project data file", "data/A.png", "data/A.png", "data/A.png" },
            { "nothing", "", "", "" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(storedBundleAddress(c.address, m_first), c.stored);
            EXPECT_EQ(currentBundleAddress(c.stored, m_second), c.current);
        }
        // Stored forms that lead out of the bundle name nothing; an absolute path into a bundle that is gone is
        // the same file of the current bundle.
        std::filesystem::copy_file(m_second / kLayout, m_home.path() / "installed" / "lib" / "outside.svg");
        // m_second is installed/lib/resources, so ../outside.svg is installed/lib/outside.svg,
        // which was just created: the empty answer must come from leaving the bundle, not from the
        // file being absent.
        EXPECT_EQ(currentBundleAddress("bundle:../outside.svg", m_second), "");
        // An absolute path joined to a root with the filesystem's / operator replaces that root,
        // so this form has to be turned away rather than joined.
        EXPECT_EQ(currentBundleAddress("bundle:/etc/hostname", m_second), "");
        // The tail content/collages/grid/collage003.svg exists in m_second, so the gone root is
        // swapped for the current one. The next address shares only the file name with the bundle
        // and comes back unchanged.
        EXPECT_EQ(currentBundleAddress(fileUrl("/gone/build/bin/resources/" + std::string(kLayout)), m_second),
            fileUrl(m_second / kLayout));
        EXPECT_EQ(currentBundleAddress(fileUrl("/gone/collage003.svg"), m_second), fileUrl("/gone/collage003.svg"))
            << "a file name alone is not taken for a bundle's file";
    }

    TEST_F(CollageBundleAddressesTest, ACollageSavedWithOneBundleOpensWholeWithAnother)
    {
        auto id = savedWithTheFirstBundle();
        ASSERT_FALSE(id.empty());
        auto text = base::readFile(projectFolder(id) / "project.lumetto").value();
        EXPECT_EQ(text.find(m_first.string()), std::string::npos) << "no path of the first bundle is stored";
        auto document = documentOf(id);
        EXPECT_EQ(collageItem(document)["webUrl"], std::string("bundle:") + kLayout);
        EXPECT_EQ(collageItem(document)["icon"], std::string("bundle:") + kLayout);
        EXPECT_EQ(document["collageBackgroundWebUrl"], std::string("bundle:") + kBackground);
        EXPECT_EQ(document["hotspots"][0]["webUrl"], std::string("bundle:") + kPicture);

        // The first build is gone; the installed app opens the project with its own bundle.
        std::filesystem::remove_all(m_first);
        // The first bundle is deleted and the variable switched before openSavedProject, because
        // that call runs setupEditor straight away; an address still resolved against the first
        // root would find no file.
        testing_support::ScopedEnvironment bundle("VANTOR_BUNDLE", m_second.c_str());
        auto canvas = openSavedProject(id);
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        ASSERT_TRUE(collage);
        // Three cells, as the fixture's name says. This is an assertion because the next lines
        // index the first cell.
        ASSERT_EQ(collage->arrayMaskViews().size(), 3u);
        EXPECT_TRUE(collage->arrayMaskViews()[0]->image());
        EXPECT_EQ(collage->arrayMaskViews()[0]->imageWebUrl(), fileUrl(m_second / kPicture));
        ASSERT_TRUE(canvas->inputs().dicCollageInfo);
        // The default turns an absent key into an empty string, which fails the comparison like a
        // wrong address.
        EXPECT_EQ(canvas->inputs().dicCollageInfo->value("src", std::string()), fileUrl(m_second / kLayout));
        EXPECT_EQ(canvas->inputs().dicCollageInfo->value("icon", std::string()), fileUrl(m_second / kLayout));
    }

    // Documents written before kept absolute paths into the bundle of their build; a layout named only so (no
    // copy in the project) is read from the current bundle.
    TEST_F(CollageBundleAddressesTest, OlderDocumentsWithAbsolutePathsOpenWithTheCurrentBundle)
    {
        auto id = savedWithTheFirstBundle();
        ASSERT_FALSE(id.empty());
        auto saved = documentOf(id);
        struct Case {
            const char* name;
            // Goes into the collage's src; cells is the number of cells expected after opening, 0
            // when the layout must not be read.
            std::string source;
            size_t cells;
        };
        // A root that neither bundle has, so only the part after it can be matched against
        // m_second.
        const std::string gone = "/gone/build/bin/resources/";
        const Case cases[] = {
            { "the project's copy and the absolute path beside it", collageItem(saved)["src"].get<std::string>(), 3 },
            { "an absolute path alone", fileUrl(gone + kLayout), 3 },
            { "a path relative to the bundle", std::string("bundle:") + kLayout, 3 },
            { "a path leading out of the bundle", "bundle:../../outside.svg", 0 },
        };
        testing_support::ScopedEnvironment bundle("VANTOR_BUNDLE", m_second.c_str());
        // Two levels up from installed/lib/resources is installed, so bundle:../../outside.svg
        // points at a real layout and still has to give no cells.
        std::filesystem::copy_file(m_second / kLayout, m_home.path() / "installed" / "outside.svg");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh copy for each case, written over the whole file: the save at the end of the
            // previous pass rewrote it, and the edits of one case must not reach the next.
            auto document = saved;
            collageItem(document)["src"] = c.source;
            // Set in every case, even the one expecting no cells. This address can be found in
            // m_second, so that case also shows that webUrl does not step in for a src that is
            // turned away.
            collageItem(document)["webUrl"] = fileUrl(gone + kLayout);
            collageItem(document)["icon"] = fileUrl(gone + kLayout);
            document["collageBackgroundWebUrl"] = fileUrl(gone + kBackground);
            document["hotspots"][0]["webUrl"] = fileUrl(gone + kPicture);
            ASSERT_TRUE(base::writeFile(projectFolder(id) / "project.lumetto", document.dump()).hasValue());
            auto canvas = openSavedProject(id);
            EXPECT_FALSE(LMProgressHUD::isShowing()) << "nothing is waited for";
            auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
            // No collage view and a view without cells both count as 0; the loop then moves on
            // before anything dereferences the view.
            EXPECT_EQ(collage ? collage->arrayMaskViews().size() : 0u, c.cells);
            if (!c.cells)
                continue;
            EXPECT_TRUE(collage->arrayMaskViews()[0]->image());
            EXPECT_EQ(collage->arrayMaskViews()[0]->imageWebUrl(), fileUrl(m_second / kPicture));
            EXPECT_EQ(canvas->inputs().dicCollageInfo->value("src", std::string()), fileUrl(m_second / kLayout));
            // Saved again, it is stored relative to the bundle: the old paths do not live on.
            canvas->document().setHasEdits(true);
            canvas->document().saveProject(
                [](bool, bool, const std::optional<std::string>&) { LMProgressHUD::dismiss(); });
            advance(0.5);
            auto again = documentOf(id);
            EXPECT_EQ(collageItem(again)["webUrl"], std::string("bundle:") + kLayout);
            EXPECT_EQ(again["collageBackgroundWebUrl"], std::string("bundle:") + kBackground);
        }
    }

    // An applied effect names the catalogue's effects folder: a project keeps it relative to the bundle, and
    // reads it, or an absolute folder of another bundle, as the folder of the bundle it runs with.
    TEST_F(CollageBundleAddressesTest, EffectFoldersAreStoredRelativeToTheBundle)
    {
        // The missing file in the first test shows that an absolute address is left alone when the
        // bundle lacks what it names, so both bundles get the folder.
        for (auto* bundle : { &m_first, &m_second })
            std::filesystem::create_directories(*bundle / "content/effects");
        auto folderUrl
            = [](const std::filesystem::path& path) { return base::Url::fileUrl(path, true).absoluteString(); };
        struct Case {
            const char* name;
            // Json rather than a string, so that a case can hold the number 7, which has to pass
            // through both functions unchanged.
            base::Json basePath;
            base::Json stored;
            // What the stored record names while the app runs with the second bundle.
            base::Json current;
        };
        // The older build's folder lies under neither bundle, yet its tail content/effects/ is in
        // m_first, so storing already drops the gone root; reading then gives the folder of
        // m_second.
        const Case cases[] = {
            { "the bundle's folder", folderUrl(m_first / "content/effects"), "bundle:content/effects/",
                folderUrl(m_second / "content/effects") },
            { "an older build's folder", "file:///gone/build/resources/content/effects/", "bundle:content/effects/",
                folderUrl(m_second / "content/effects") },
            { "a web folder", "https://cdn.orvane.com/effects/", "https://cdn.orvane.com/effects/",
                "https://cdn.orvane.com/effects/" },
            { "a folder outside the bundle", folderUrl(m_home.path()), folderUrl(m_home.path()),
                folderUrl(m_home.path()) },
            { "no text", 7, 7, 7 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            base::Json effect { { "Name", "Noir" }, { "Effect", base::Json::array() }, { "basePath", c.basePath } };
            // The record actually stored is read back below, so each case is a full round trip,
            // unlike the plain addresses, where the expected form is read.
            auto stored = storedEffectRecord(effect, m_first);
            EXPECT_EQ(stored["basePath"], c.stored);
            EXPECT_EQ(stored["Name"], "Noir");
            EXPECT_EQ(currentEffectRecord(stored, m_second)["basePath"], c.current);
        }
        // A record without basePath does not gain one by being stored.
        EXPECT_FALSE(storedEffectRecord({ { "Name", "Noir" } }, m_first).contains("basePath"));
        EXPECT_EQ(currentEffectRecord({ { "basePath", "bundle:../../outside/" } }, m_second)["basePath"], "")
            << "a stored folder leading out of the bundle names none";
        // Neither bundle has content/none/, so an address already in stored form passes without
        // the folder having to exist.
        EXPECT_EQ(
            storedEffectRecord({ { "basePath", "bundle:content/none/" } }, m_first)["basePath"], "bundle:content/none/")
            << "a stored form is kept as it is";
    }

    // A canvas's design keeps its picture and its folder relative to the bundle, and reads them, or absolute
    // addresses into another bundle, in the bundle it runs with.
    TEST_F(CollageBundleAddressesTest, DesignItemsAreStoredRelativeToTheBundle)
    {
        for (auto* bundle : { &m_first, &m_second }) {
            std::filesystem::create_directories(*bundle / "content/designs");
            ASSERT_TRUE(base::writeFile(*bundle / "content/designs/square.svg", "<svg/>").hasValue());
        }
        auto folderUrl
            = [](const std::filesystem::path& path) { return base::Url::fileUrl(path, true).absoluteString(); };
        struct Case {
            const char* name;
            // icon names a file and sits at the top of the design, while basePath names a folder
            // and sits inside item, so both levels have to be translated.
            base::Json icon;
            base::Json basePath;
            base::Json storedIcon;
            base::Json storedBasePath;
            // What the stored item names while the app runs with the second bundle.
            base::Json currentIcon;
            base::Json currentBasePath;
        };
        // For the older install everything up to resources/ is dropped, which leaves
        // content/designs/square.svg. m_first holds that file, so it is stored as
        // bundle:content/designs/square.svg and read back under m_second. mine.svg is not created
        // by this test: an address outside the bundle is kept either way.
        const Case cases[] = {
            { "the bundle's design", fileUrl(m_first / "content/designs/square.svg"),
                folderUrl(m_first / "content/designs"), "bundle:content/designs/square.svg", "bundle:content/designs/",
                fileUrl(m_second / "content/designs/square.svg"), folderUrl(m_second / "content/designs") },
            { "an older install's design", "file:///usr/share/vantor/bin/resources/content/designs/square.svg",
                "file:///usr/share/vantor/bin/resources/content/designs/", "bundle:content/designs/square.svg",
                "bundle:content/designs/", fileUrl(m_second / "content/designs/square.svg"),
                folderUrl(m_second / "content/designs") },
            { "a web design", "https://cdn.orvane.com/designs/square.png", "https://cdn.orvane.com/designs/",
                "https://cdn.orvane.com/designs/square.png", "https://cdn.orvane.com/designs/",
                "https://cdn.orvane.com/designs/square.png", "https://cdn.orvane.com/designs/" },
            { "a design outside the bundle", fileUrl(m_home.path() / "mine.svg"), folderUrl(m_home.path()),
                fileUrl(m_home.path() / "mine.svg"), folderUrl(m_home.path()), fileUrl(m_home.path() / "mine.svg"),
                folderUrl(m_home.path()) },
            { "no text", 7, 7, 7, 7, 7, 7 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // key, Name and Width stand beside the addresses; the checks on key and Width show
            // that storing leaves such values alone.
            base::Json design { { "key", "Square" }, { "icon", c.icon },
                { "item", { { "Name", "Square" }, { "Width", 1080 }, { "basePath", c.basePath } } } };
            auto stored = storedDesignItem(design, m_first);
            EXPECT_EQ(stored["icon"], c.storedIcon);
            EXPECT_EQ(stored["item"]["basePath"], c.storedBasePath);
            EXPECT_EQ(stored["item"]["Width"], 1080);
            EXPECT_EQ(stored["key"], "Square");
            auto current = currentDesignItem(stored, m_second);
            EXPECT_EQ(current["icon"], c.currentIcon);
            EXPECT_EQ(current["item"]["basePath"], c.currentBasePath);
        }
        // Has no icon, and its item has no basePath. Comparing the whole value also shows that
        // neither call adds an empty key for them.
        base::Json custom { { "key", "Custom" }, { "item", { { "Width", 800 }, { "Height", 600 } } } };
        EXPECT_EQ(storedDesignItem(custom, m_first), custom) << "a design of no bundle file is kept as it is";
        EXPECT_EQ(currentDesignItem(custom, m_second), custom);
    }

} // namespace
} // namespace editor_canvas_test

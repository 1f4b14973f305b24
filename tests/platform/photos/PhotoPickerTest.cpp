/*
 * Drives the photo picker through a real window and checks what it lists, draws and hands back.
 * Each fixture test gets a temporary home with media files of known age and kind, builds a picker
 * on it, acts through touches, keys or button actions, and reads the outcome from a shared answer
 * record that the picker's callback fills. Work done off the main thread, such as thumbnails and
 * the walk of the pictures folder, shows up only once the test turns the loop. The closing tests
 * need no window: they check how a file's kind is read from its bytes.
 */
#include "platform/photos/PhotoPicker.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPickerCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/Idle.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

using photos::PhotoPicker;
using photos::PhotoPickerCell;
using photos::PhotoPickerConfiguration;
using photos::PhotoPickerFilter;
using photos::PhotoPickerResult;
using photos::PickedMediaKind;

// A 1x1 GIF with one frame.
const std::vector<uint8_t> kTinyGif = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B };

// The call count tells a cancelled picker from one that has not answered: cancelling gives one
// call with no results, while an open picker leaves the count at 0. Tests that show several
// pickers reset this first if they expect a fresh count.
struct Answer {
    int calls { 0 };
    std::vector<PhotoPickerResult> results;
};

// A library folder of a movie, a truncated PNG, a PNG and a GIF, written newest to oldest in that order, plus
// a text file that is no media.
class PhotoPickerTest : public ui::testing::ScreenTest {
protected:
    PhotoPickerTest()
    {
        // One reading of the clock serves for all the files, so the gaps between their ages are
        // exact and the newest-first order does not hang on how long writing takes.
        auto now = std::filesystem::file_time_type::clock::now();
        // Has to run after the file is written, since writing sets the modification time to the
        // present.
        auto place = [&](const std::string& name, int secondsAgo) {
            std::filesystem::last_write_time(home.photos() / name, now - std::chrono::seconds(secondsAgo));
        };
        av::testing::ClipSpec spec;
        // The frames carry their index in what is drawn, so a test can tell which frame a
        // thumbnail was taken from.
        spec.frameCount = 3;
        EXPECT_TRUE(av::testing::writeClip(home.photos() / "clip.mp4", spec).hasValue());
        place("clip.mp4", 100);
        std::vector<uint8_t> png = gfx::encodePng(*av::testing::makeFrame({ 8, 6 }, 1)).valueOr({});
        // Guards the truncation below: a PNG of 40 bytes or fewer would be written whole and would
        // not be broken at all. A failed encoding arrives here as an empty vector and is reported
        // too.
        EXPECT_GT(png.size(), 40u);
        // Forty bytes hold the 8-byte PNG signature and the 25-byte header chunk, 33 in all, and
        // stop inside the next chunk. The file can still be told to be a PNG, but it has no pixels
        // to decode. The min keeps the end iterator in range if the encoding failed.
        write("broken.png", std::vector<uint8_t>(png.begin(), png.begin() + std::min<size_t>(40, png.size())));
        place("broken.png", 200);
        write("old.png", png);
        place("old.png", 300);
        write("anim.gif", kTinyGif);
        place("anim.gif", 400);
        write("notes.txt", { 'h', 'i' });
        // Newer than all the media, so if it were listed it would come first and shift every index
        // the tests use.
        place("notes.txt", 50);
    }

    // The string is built from a range, not from a C string, so the zero bytes of the image
    // formats are kept.
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        av::testing::writeBytes(home.photos() / name, std::string(bytes.begin(), bytes.end()));
    }

    // Builds a picker without putting it on screen, which is enough for tests of its items, title
    // or thumbnails. The callback holds a plain pointer to the fixture and adds to the same record
    // for each picker a test makes.
    Ref<PhotoPicker> makePicker(PhotoPickerConfiguration configuration)
    {
        return base::makeRef<PhotoPicker>(configuration, [this](std::vector<PhotoPickerResult> results) {
            ++answer.calls;
            answer.results = std::move(results);
        });
    }

    // Puts a picker into the window and forces layout at once, so cells and their frames can be
    // asked for without turning the loop. The window goes first because the collection view gets
    // its size from that pass, then the collection view places its cells.
    Ref<PhotoPicker> showPicker(PhotoPickerConfiguration configuration)
    {
        auto picker = makePicker(configuration);
        show(picker);
        window->layoutIfNeeded();
        picker->collectionView().layoutIfNeeded();
        return picker;
    }

    // Waits for the walk of the pictures folder, which runs off the main thread.
    void waitForScan(PhotoPicker& picker)
    {
        // An ASSERT in a helper leaves only the helper: after a timeout the failure is recorded,
        // and the calling test still goes on to its next line.
        ASSERT_TRUE(loop.loop().runUntil([&] { return !picker.isScanningForTesting(); }, 60));
    }

    // Takes a position in the grid, which is also the index into the picker's items, as there is
    // only section 0. The result is null if the grid has no cell there or it is of another type,
    // so callers assert before they use it.
    PhotoPickerCell* cellAt(PhotoPicker& picker, size_t item)
    {
        return dynamic_cast<PhotoPickerCell*>(picker.collectionView().cellForItem({ 0, item }));
    }

    // Goes through real touch handling rather than setting the selection. The cell's own bounds
    // are converted with a null target view into the coordinates the touch driver takes, and the
    // centre is tapped: a cell at 120, 80 with sides of 120 is tapped at 180, 140.
    void tapItem(PhotoPicker& picker, size_t item)
    {
        PhotoPickerCell* cell = cellAt(picker, item);
        ASSERT_TRUE(cell);
        gfx::Rect frame = cell->convertRectToView(cell->bounds(), nullptr);
        touches.tap({ frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2 });
    }

    // Drops the folders, which differ from run to run with the temporary home, and keeps the
    // order, so lists can be compared with literals.
    static std::vector<std::string> names(const std::vector<PhotoPickerResult>& results)
    {
        std::vector<std::string> names;
        for (const auto& result : results)
            names.push_back(result.file().filename().string());
        return names;
    }

    // Declared ahead of the other members, so it is the last of them to be destroyed and its files
    // outlast the touch driver and the answer.
    testing_support::TempHome home;
    // Takes the window that the base class has at construction. A test that puts another window in
    // its place should not expect these touches to reach the new one.
    ui::testing::TouchDriver touches { loop, *window };
    Answer answer;
};

TEST_F(PhotoPickerTest, GridListsTheFoldersMediaNewestFirstWithThumbnails)
{
    // An empty configuration lists pictures and movies alike. The ages of 100, 200, 300 and 400
    // seconds set in the constructor give the order expected next.
    auto picker = showPicker({});
    EXPECT_EQ(names(picker->items()), (std::vector<std::string> { "clip.mp4", "broken.png", "old.png", "anim.gif" }));
    std::vector<PickedMediaKind> kinds;
    for (const auto& item : picker->items())
        kinds.push_back(item.kind());
    // The truncated PNG counts as an image: telling the kind needs only the start of the file, not
    // a decodable picture.
    EXPECT_EQ(kinds,
        (std::vector<PickedMediaKind> {
            PickedMediaKind::Movie, PickedMediaKind::Image, PickedMediaKind::Image, PickedMediaKind::Gif }));

    // Asserted, not expected, because the lines below dereference cells up to index 3.
    ASSERT_EQ(picker->collectionView().numberOfItems(0), 4u);
    // The cells come at once and their thumbnails after them, made off the main thread.
    EXPECT_EQ(cellAt(*picker, 0)->imageView().image(), nullptr);
    EXPECT_TRUE(picker->collectionView().cellForItem({ 0, 0 }));
    // Thumbnails are made side by side on workers, and come in whatever order they are done.
    auto shown = [&] {
        // Item 1 is left out because the truncated PNG never gets a picture, and waiting for it
        // would run into the time limit.
        for (size_t item : { 0, 2, 3 }) {
            auto* cell = cellAt(*picker, item);
            if (!cell || !cell->imageView().image())
                return false;
        }
        return true;
    };
    ASSERT_TRUE(loop.loop().runUntil(shown, 60)) << "the first frame of the movie and the pictures show";
    for (size_t item = 0; item < 4; ++item) {
        PhotoPickerCell* cell = cellAt(*picker, item);
        ASSERT_TRUE(cell) << item;
        // The truncated PNG is listed, with an empty square.
        EXPECT_EQ(cell->imageView().image() != nullptr, item != 1) << item;
    }
    ASSERT_TRUE(picker->thumbnail(0));
    // Frame 0 shows that the movie's thumbnail is taken from its start, not from one of the two
    // later frames.
    EXPECT_EQ(av::testing::frameIndexOf(*picker->thumbnail(0)), 0);
    EXPECT_EQ(cellAt(*picker, 0)->kindLabelForTesting().text(), "Video");
    EXPECT_EQ(cellAt(*picker, 3)->kindLabelForTesting().text(), "GIF");
    // Nothing has been picked yet, so there is nothing to add.
    EXPECT_FALSE(picker->addButton().isEnabled());
    // Three to a row: the fourth starts the second row under the first, not in the middle.
    EXPECT_EQ(cellAt(*picker, 3)->frame().origin.x, cellAt(*picker, 0)->frame().origin.x);
    // With three columns, item 3 lands in column 3 % 3 = 0 and row 3 / 3 = 1: the same x as item 0
    // and a larger y.
    EXPECT_GT(cellAt(*picker, 3)->frame().origin.y, cellAt(*picker, 0)->frame().origin.y);
}

// The "GIF" and "Video" tags are white: over a white picture they still read, on a dark tag of their own; a still
// has no tag.
TEST_F(PhotoPickerTest, TheKindTagReadsOverALightPicture)
{
    struct Case {
        PickedMediaKind kind;
        bool tagged;
    };
    const Case cases[]
        = { { PickedMediaKind::Gif, true }, { PickedMediaKind::Movie, true }, { PickedMediaKind::Image, false } };
    // A scale of 1 makes one point one pixel, so the cell's 120 by 120 frame and the pixel offsets
    // computed below agree.
    auto white = gfx::BitmapContext::create({ 120, 120 }, 1).value();
    white->context().setFillColor(gfx::Color::white());
    white->context().fillRect({ 0, 0, 120, 120 });
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The cell stands alone, without picker or window, so it needs an explicit frame and a
        // layout pass before its layer is drawn.
        auto cell = base::makeRef<PhotoPickerCell>();
        cell->setFrame({ 0, 0, 120, 120 });
        cell->configure(white->makeImage(), c.kind, std::nullopt);
        cell->layoutIfNeeded();
        auto bitmap = gfx::BitmapContext::create({ 120, 120 }, 1).value();
        cell->layer().renderInContext(bitmap->context(), 0, ui::RenderTarget::Picture);
        auto picture = bitmap->makeImage();
        // The darkest pixel of the bottom strip where the tag sits.
        std::vector<uint8_t> pixels(120 * 120 * 4);
        // Rows are packed with no padding, 120 * 4 = 480 bytes each, which the index computation
        // in the loop relies on.
        picture->copyRGBA(pixels.data(), 120 * 4, gfx::AlphaFormat::Premultiplied);
        // Starts at the brightest value, so the minimum found comes from the pixels. The white
        // letters of a tag cannot hide its dark ground, because only the darkest pixel counts.
        int darkest = 255;
        for (size_t y = 90; y < 118; ++y) {
            // Reads the first byte of each four, the red channel, which is enough to tell dark
            // from white. Pixel x = 5 in row 90 is found at (90 * 120 + 5) * 4 = 43220.
            for (size_t x = 0; x < 120; ++x)
                darkest = std::min(darkest, int(pixels[(y * 120 + x) * 4]));
        }
        // The two limits lie far apart, 160 against 240, so slight differences in blending or edge
        // smoothing do not decide the result.
        if (c.tagged)
            EXPECT_LT(darkest, 160) << "the tag shows against white";
        else
            EXPECT_GT(darkest, 240) << "a still has no tag";
    }
}

// A tablet's or desktop's wide window gets more columns, not cells twice a phone's size from small thumbnails.
TEST_F(PhotoPickerTest, AWideWindowHasMoreColumnsOfPhoneSizedCells)
{
    // The screen is configured before the new window is created, and the width check below
    // confirms that the window really came out wide. Without that check the column tests could
    // pass or fail for the wrong reason.
    ui::Screen::main().configure(ui::Screen::Configuration::pad());
    window = ui::Window::create();
    auto picker = showPicker({});
    ASSERT_EQ(picker->collectionView().numberOfItems(0), 4u);
    double width = picker->collectionView().bounds().size.width;
    // With more than four times the largest cell side available, four cells fit on one row
    // whatever side the layout picks within its limit.
    ASSERT_GT(width, 4 * PhotoPicker::kMaxItemSide);
    auto* first = cellAt(*picker, 0);
    auto* fourth = cellAt(*picker, 3);
    ASSERT_TRUE(first && fourth);
    EXPECT_LE(first->frame().size.width, PhotoPicker::kMaxItemSide);
    // Adding a column as soon as cells would pass the limit keeps them near it. If the limit were
    // 100 and the width 450, five columns of 90 would do, leaving gaps aside: above 75 and not
    // over 100. Cells of a fixed small size would fail here.
    EXPECT_GT(first->frame().size.width, PhotoPicker::kMaxItemSide * 0.75) << "the row is filled";
    EXPECT_EQ(fourth->frame().origin.y, first->frame().origin.y) << "four fit on one row";
}

// The pickers are never shown: the app's own files are listed and the title is set by the time
// construction ends. A GIF counts as an image for the filter, though its kind is separate.
TEST_F(PhotoPickerTest, FilterKeepsOnlyTheMatchingKindsAndTheTitleNamesThem)
{
    struct Case {
        PhotoPickerFilter filter;
        std::vector<std::string> expected;
        const char* title;
    };
    const Case cases[] = {
        { PhotoPickerFilter::Any, { "clip.mp4", "broken.png", "old.png", "anim.gif" }, "Photos & Videos" },
        { PhotoPickerFilter::Images, { "broken.png", "old.png", "anim.gif" }, "Photos" },
        { PhotoPickerFilter::Videos, { "clip.mp4" }, "Videos" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        // The configuration is the filter followed by the selection limit, here 1.
        auto picker = makePicker({ test.filter, 1 });
        EXPECT_EQ(names(picker->items()), test.expected);
        EXPECT_EQ(picker->titleLabel().text(), test.title);
    }
}

TEST_F(PhotoPickerTest, GroundFollowsTheAppearanceSoTheTitleStaysReadable)
{
    auto picker = showPicker({ PhotoPickerFilter::Videos, 1 });
    // The weights add up to 1, so the result has the same range as the colour channels and the gap
    // of 0.5 asked for below means half of that range.
    auto luma = [](gfx::Color color) { return 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue; };
    for (auto style : { ui::InterfaceStyle::Dark, ui::InterfaceStyle::Light }) {
        SCOPED_TRACE(int(style));
        // The ground is read straight after this, with no layout or turn of the loop, so it has to
        // follow the style change at once.
        window->setOverrideUserInterfaceStyle(style);
        auto ground = picker->view().backgroundColor();
        ASSERT_TRUE(ground);
        // The label keeps a colour that depends on the appearance, so it is resolved for the style
        // under test before the two are compared.
        auto title = picker->titleLabel().textColor().resolved(style);
        EXPECT_GT(std::abs(luma(*ground) - luma(title)), 0.5) << "title on its ground, " << ground->toString();
    }
}

TEST_F(PhotoPickerTest, TappedItemsComeBackInTapOrderOnAdd)
{
    // A limit of 0 means no limit. The selection grows as 3, then 3 0, then 3 0 2, and the second
    // tap on 0 leaves 3 2.
    auto picker = showPicker({ PhotoPickerFilter::Any, 0 });
    tapItem(*picker, 3);
    tapItem(*picker, 0);
    tapItem(*picker, 2);
    // Tapping a picked item again lets it go.
    tapItem(*picker, 0);
    EXPECT_EQ(picker->selection(), (std::vector<size_t> { 3, 2 }));
    EXPECT_EQ(cellAt(*picker, 3)->numberLabelForTesting().text(), "1");
    // Item 2 was picked third and moves up to 2 once item 0 is let go: the numbers are positions
    // in the selection, not a count of taps.
    EXPECT_EQ(cellAt(*picker, 2)->numberLabelForTesting().text(), "2");
    EXPECT_TRUE(cellAt(*picker, 0)->numberLabelForTesting().isHidden());
    // Picking alone reports nothing; the callback waits for Add.
    EXPECT_EQ(answer.calls, 0);

    ASSERT_TRUE(picker->addButton().isEnabled());
    // Fires the button's action directly, without a touch. That would skip the question of whether
    // it is enabled, hence the assertion before it.
    picker->addButton().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(answer.calls, 1);
    // Tap order wins over grid order: anim.gif is the last item of the grid, yet comes first.
    EXPECT_EQ(names(answer.results), (std::vector<std::string> { "anim.gif", "old.png" }));
    ASSERT_EQ(answer.results.size(), 2u);
    EXPECT_EQ(answer.results[0].kind(), PickedMediaKind::Gif);
    EXPECT_EQ(answer.results[1].kind(), PickedMediaKind::Image);

    // The GIF comes back byte for byte; the still decodes.
    auto data = answer.results[0].loadData();
    ASSERT_TRUE(data.hasValue());
    EXPECT_EQ(data.value(), kTinyGif);
    auto image = answer.results[1].loadImage();
    ASSERT_TRUE(image.hasValue());
    // The source frame was drawn 8 by 6, so a width of 8 shows that the full picture is loaded and
    // not a thumbnail.
    EXPECT_EQ(image.value()->pixelWidth(), 8);
}

// Going over the limit depends on its value. With 1 the selection goes 0, then 2, then 3, each tap
// replacing the one before; with 2 it stays at 0 2; with 0 it takes all three.
TEST_F(PhotoPickerTest, SelectionLimit)
{
    struct Case {
        size_t limit;
        std::vector<size_t> expected;
    };
    // Taps 0, 2, 3 in turn: a limit of one keeps the last tap, two ignores the third.
    const Case cases[] = { { 1, { 3 } }, { 2, { 0, 2 } }, { 0, { 0, 2, 3 } } };
    for (const Case& test : cases) {
        auto picker = showPicker({ PhotoPickerFilter::Any, test.limit });
        for (size_t item : { 0, 2, 3 })
            tapItem(*picker, item);
        EXPECT_EQ(picker->selection(), test.expected) << test.limit;
        // The collection view keeps a selection of its own next to the picker's. A tap that is
        // refused or replaces another has to change both, or the grid would mark cells that are
        // not going to be added.
        auto selected = picker->collectionView().indexPathsForSelectedItems();
        EXPECT_EQ(selected.size(), test.expected.size()) << test.limit;
    }
}

// The callback still runs, once, with an empty list, so the caller learns that the picker is done.
// The pick made before is dropped, and item 1, the truncated PNG, shows that a file without a
// thumbnail can be picked as well.
TEST_F(PhotoPickerTest, CancelReturnsNothing)
{
    auto picker = showPicker({ PhotoPickerFilter::Any, 0 });
    tapItem(*picker, 1);
    picker->cancelButton().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.results.empty());
}

TEST_F(PhotoPickerTest, OpeningAFileByPath)
{
    for (bool byReturn : { false, true }) {
        SCOPED_TRACE(byReturn ? "Return in the path field" : "the Open button");
        // Both rounds write to the same record, so the count has to start from 0 again.
        answer = {};
        auto picker = showPicker({ PhotoPickerFilter::Any, 1 });
        if (byReturn) {
            // Text and keys sent to the window go to the first responder, so the field must take
            // focus before anything is typed.
            ASSERT_TRUE(picker->pathFieldForTesting().becomeFirstResponder());
            window->sendText((home.photos() / "anim.gif").string());
            EXPECT_TRUE(window->sendKeyEvent(ui::Key::Return));
        } else {
            picker->pathFieldForTesting().setText((home.photos() / "anim.gif").string());
            picker->openButtonForTesting().sendActions(ui::ControlEvent::TouchUpInside);
        }
        EXPECT_EQ(answer.calls, 1);
        ASSERT_EQ(answer.results.size(), 1u);
        // Compares the kind along with the path: a typed path is classified just as a listed file
        // is.
        EXPECT_EQ(answer.results[0], PhotoPickerResult(PickedMediaKind::Gif, home.photos() / "anim.gif"));
        EXPECT_EQ(picker->presentedViewController(), nullptr);
    }
}

// Return has two possible meanings here, adding the selection or opening the typed path. An empty
// path gives way to the selection, and with neither there is nothing to do.
TEST_F(PhotoPickerTest, ReturnAddsTheChosenPhotoAndNeverOpensAnEmptyPath)
{
    struct Case {
        const char* name;
        bool choosePhoto;
        bool focusField;
        int calls;
    };
    const Case cases[] = {
        { "a photo chosen", true, false, 1 },
        { "a photo chosen, the empty path field focused", true, true, 1 },
        { "nothing chosen, the empty path field focused", false, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = {};
        auto picker = showPicker({ PhotoPickerFilter::Any, 0 });
        if (c.choosePhoto)
            tapItem(*picker, 1);
        if (c.focusField) {
            ASSERT_TRUE(picker->pathFieldForTesting().becomeFirstResponder());
        }
        window->sendKeyEvent(ui::Key::Return);
        // Lets a presentation run to its end, so an alert that should not be there would be seen
        // by the checks below.
        finishAnimations();
        EXPECT_EQ(answer.calls, c.calls);
        if (c.calls == 1) {
            ASSERT_EQ(answer.results.size(), 1u);
        } else {
            EXPECT_EQ(picker->presentedViewController(), nullptr) << "an empty path was opened";
            picker->openButtonForTesting().sendActions(ui::ControlEvent::TouchUpInside);
            finishAnimations();
            EXPECT_EQ(picker->presentedViewController(), nullptr) << "Open opened an empty path";
            // The picker has not answered in this case and is still open, so it is closed by hand.
            // The count was checked before, so the call this causes does no harm.
            picker->cancelButton().sendActions(ui::ControlEvent::TouchUpInside);
        }
    }
}

// Escape is handled though the text field has the focus, and the half-typed path is thrown away
// rather than opened.
TEST_F(PhotoPickerTest, EscapeCancelsThePickerEvenWhileAPathIsTyped)
{
    auto picker = showPicker({ PhotoPickerFilter::Any, 1 });
    ASSERT_TRUE(picker->pathFieldForTesting().becomeFirstResponder());
    window->sendText("/tmp/half");
    EXPECT_TRUE(window->sendKeyEvent(ui::Key::Escape));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.results.empty());
}

// Covers a path that does not exist, a file that is no media, a folder, and a good movie that the
// filter rules out. All end in the same alert, and the picker stays open for another try.
TEST_F(PhotoPickerTest, OpeningABadPathShowsAnAlert)
{
    struct Case {
        PhotoPickerFilter filter;
        std::string path;
    };
    const Case cases[] = {
        { PhotoPickerFilter::Any, (home.photos() / "missing.png").string() },
        { PhotoPickerFilter::Any, (home.photos() / "notes.txt").string() },
        { PhotoPickerFilter::Any, home.photos().string() },
        { PhotoPickerFilter::Images, (home.photos() / "clip.mp4").string() },
    };
    for (const Case& test : cases) {
        auto picker = showPicker({ test.filter, 1 });
        picker->pathFieldForTesting().setText(test.path);
        picker->openButtonForTesting().sendActions(ui::ControlEvent::TouchUpInside);
        finishAnimations();
        // The record is not reset between cases, so the count has to stay at 0 through the whole
        // loop.
        EXPECT_EQ(answer.calls, 0) << test.path;
        auto* alert = dynamic_cast<ui::AlertController*>(picker->presentedViewController());
        ASSERT_TRUE(alert) << test.path;
        EXPECT_EQ(alert->alertTitle(), "Cannot open the file");
        ASSERT_EQ(alert->actions().size(), 1u);
        // Removes the alert before the next picker takes over the window.
        picker->dismiss(false);
        finishAnimations();
    }
}

TEST_F(PhotoPickerTest, ThePicturesFolderAndItsSubFoldersJoinTheGridNewestFirst)
{
    auto now = std::filesystem::file_time_type::clock::now();
    std::vector<uint8_t> png = gfx::encodePng(*av::testing::makeFrame({ 8, 6 }, 2)).valueOr({});
    // Creates the folders on the way, writes the same small PNG each time and sets its age last,
    // as writing would reset it.
    auto put = [&](const std::filesystem::path& file, int secondsAgo) {
        std::filesystem::create_directories(file.parent_path());
        av::testing::writeBytes(file, std::string(png.begin(), png.end()));
        std::filesystem::last_write_time(file, now - std::chrono::seconds(secondsAgo));
    };
    put(home.pictures() / "beach.png", 150);
    // A second extension inside the name does not matter, only the last one. Ten seconds old, this
    // file has to come before the app's own clip.mp4, which shows that the two folders are merged
    // by age and not put one after the other.
    put(home.pictures() / "2024" / "summer" / "dog.JPG.png", 10);
    // Left out: hidden folders and files, names that are no picture or movie, and what lies too deep.
    put(home.pictures() / ".thumbnails" / "hidden.png", 5);
    // The files to be left out are 5 seconds old, newer than all the rest, so any that slipped in
    // would head the list.
    put(home.pictures() / ".hidden.png", 5);
    put(home.pictures() / "notes.png.txt", 5);
    // Builds d0/d1/... with as many levels as the depth limit, so the file put at the bottom lies
    // just past what the walk reaches.
    std::filesystem::path deep = home.pictures();
    for (int level = 0; level < PhotoPicker::kMaximumFolderDepth; ++level)
        deep /= "d" + std::to_string(level);
    put(deep / "too-deep.png", 5);
    // A link back up would walk for ever.
    std::filesystem::create_directory_symlink(home.pictures(), home.pictures() / "2024" / "loop");

    auto picker = makePicker({});
    // Before the walk ends the list holds only the app's own files, so the comparison would come
    // too early without this wait.
    waitForScan(*picker);
    // The ages in seconds are 10, 100, 150, 200, 300 and 400.
    EXPECT_EQ(names(picker->items()),
        (std::vector<std::string> { "dog.JPG.png", "clip.mp4", "beach.png", "broken.png", "old.png", "anim.gif" }));
}

// A pictures folder of many files is walked off the main thread: the grid shows the app's own files at once,
// stays usable (a pick made meanwhile and the thumbnails made meanwhile are kept) and the pictures join it
// when the walk is done.
TEST_F(PhotoPickerTest, AFullPicturesFolderDoesNotHoldTheGridUp)
{
    std::vector<uint8_t> png = gfx::encodePng(*av::testing::makeFrame({ 8, 6 }, 2)).valueOr({});
    // A day old, against at most 400 seconds for the app's files, so the pictures sort behind them
    // and the first items keep their places.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    constexpr int kFolders = 20;
    constexpr int kFilesPerFolder = 100;
    for (int folder = 0; folder < kFolders; ++folder) {
        auto directory = home.pictures() / ("roll" + std::to_string(folder));
        std::filesystem::create_directories(directory);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            auto path = directory / ("p" + std::to_string(file) + ".png");
            av::testing::writeBytes(path, std::string(png.begin(), png.end()));
            std::filesystem::last_write_time(path, old);
        }
    }
    auto picker = showPicker({ PhotoPickerFilter::Images, 2 });
    // Constructing and showing the screen did not walk the folder: it is still being walked, and the grid
    // holds the app's own files.
    EXPECT_TRUE(picker->isScanningForTesting());
    EXPECT_EQ(names(picker->items()), (std::vector<std::string> { "broken.png", "old.png", "anim.gif" }));
    // Made before the walk's answer is taken in, so that the check after it can tell whether the
    // merge keeps thumbnails.
    ASSERT_TRUE(picker->thumbnail(1));
    // Down and up with no turn of the loop between, so the walk's answer lands before or after the tap, never
    // inside it (a reload under a finger drops that touch).
    auto* cell = cellAt(*picker, 1);
    ASSERT_TRUE(cell);
    auto centre = cell->convertRectToView(cell->bounds(), nullptr).center();
    // Both events carry the same touch id and point, which makes them one tap.
    touches.send({ { 1, ui::TouchPhase::Began, centre } });
    touches.send({ { 1, ui::TouchPhase::Ended, centre } });
    ASSERT_EQ(picker->selection(), (std::vector<size_t> { 1 }));

    waitForScan(*picker);
    // 3 of the app's images and 20 * 100 pictures, 2003 in all. The movie is missing because of
    // the filter.
    ASSERT_EQ(picker->items().size(), 3u + kFolders * kFilesPerFolder);
    EXPECT_EQ(names(picker->items())[0], "broken.png") << "the app's files are newer than the pictures";
    ASSERT_EQ(picker->selection().size(), 1u);
    // Looks the file up through the selected index instead of expecting index 1: the selection has
    // to keep pointing at the same file when the list under it changes.
    EXPECT_EQ(picker->items()[picker->selection()[0]].file().filename(), "old.png") << "the pick made meanwhile";
    EXPECT_TRUE(picker->shownThumbnail(picker->selection()[0])) << "the thumbnail made meanwhile";
    EXPECT_TRUE(picker->addButton().isEnabled());
    // The grid must have been reloaded with the merged list, or its cells and the items would no
    // longer match by index.
    EXPECT_EQ(picker->collectionView().numberOfItems(0), picker->items().size());
    picker->add();
    EXPECT_EQ(names(answer.results), (std::vector<std::string> { "old.png" }));
}

TEST_F(PhotoPickerTest, TheAppsFolderInsideThePicturesFolderIsListedOnce)
{
    testing_support::TempHome inner;
    // $VANTOR_PHOTOS inside $XDG_PICTURES_DIR, as by default ($XDG_PICTURES_DIR/Vantor).
    std::filesystem::create_directories(inner.pictures());
    // Renaming the folder leaves the modification times of the files in it alone, so the order by
    // age still holds. From here on home.photos() no longer exists.
    std::filesystem::rename(home.photos(), inner.pictures() / "Vantor");
    setenv("VANTOR_PHOTOS", (inner.pictures() / "Vantor").c_str(), 1);
    auto picker = makePicker({});
    // The walk passes through the app's folder and meets the same four files again. Checked
    // earlier, the list would be right even if they were then added twice.
    waitForScan(*picker);
    EXPECT_EQ(names(picker->items()), (std::vector<std::string> { "clip.mp4", "broken.png", "old.png", "anim.gif" }));
}

TEST_F(PhotoPickerTest, ThumbnailsAreKeptForTheNextTime)
{
    auto first = showPicker({ PhotoPickerFilter::Images, 1 });
    // With the images filter the movie is gone, so item 1 is old.png here and not the truncated
    // PNG.
    auto shown = [&] { return cellAt(*first, 1) && cellAt(*first, 1)->imageView().image(); };
    ASSERT_TRUE(loop.loop().runUntil(shown, 60));
    auto kept = PhotoPicker::keptThumbnailPath(home.photos() / "old.png");
    // The path is optional: a file that does not exist has none, as the check on missing.png
    // shows.
    ASSERT_TRUE(kept);
    ASSERT_TRUE(std::filesystem::exists(*kept)) << "written off the main thread with the thumbnail";
    EXPECT_FALSE(PhotoPicker::keptThumbnailPath(home.photos() / "missing.png"));

    // The next picker shows what was kept (here replaced by a frame of another colour), not a new drawing.
    auto marker = gfx::encodePng(*av::testing::makeFrame({ 8, 6 }, 7)).valueOr({});
    // Frame 7 can be told from frame 1, which old.png holds, so the index read back tells where
    // the second picker's thumbnail came from.
    av::testing::writeBytes(*kept, std::string(marker.begin(), marker.end()));
    auto second = makePicker({ PhotoPickerFilter::Images, 1 });
    ASSERT_EQ(names(second->items())[1], "old.png");
    ASSERT_TRUE(second->thumbnail(1));
    EXPECT_EQ(av::testing::frameIndexOf(*second->thumbnail(1)), 7);

    // A changed file gets a new thumbnail.
    std::filesystem::last_write_time(home.photos() / "old.png", std::filesystem::file_time_type::clock::now());
    // The bytes of the file are the same as before and only its modification time has moved, from
    // 300 seconds ago to now. The time is therefore part of what the kept path is made from, and a
    // stale thumbnail is no longer found.
    EXPECT_NE(PhotoPicker::keptThumbnailPath(home.photos() / "old.png"), kept);
}

TEST_F(PhotoPickerTest, BrowseOpensTheDesktopChooserAndTakesItsAnswer)
{
    using desktop::FileChooserAnswer;
    struct Case {
        const char* name;
        PhotoPickerConfiguration configuration;
        FileChooserAnswer answer;
        std::vector<std::string> results;
        const char* alert;
    };
    // Joins the names to the photos folder without checking them, so a case can also list files
    // the picker has to turn down.
    auto chosen = [&](std::vector<std::string> files) {
        FileChooserAnswer answer;
        answer.outcome = FileChooserAnswer::Outcome::Chosen;
        for (auto& file : files)
            answer.files.push_back(home.photos() / file);
        return answer;
    };
    FileChooserAnswer cancelled;
    cancelled.outcome = FileChooserAnswer::Outcome::Cancelled;
    FileChooserAnswer none;
    none.outcome = FileChooserAnswer::Outcome::Unavailable;
    none.message = "no desktop portal; zenity is not installed";
    // In the case of several files, clip.mp4 and notes.txt are dropped by kind, anim.gif and
    // old.png fill the limit of 2, and broken.png comes too late. Files of the wrong kind
    // therefore do not use up the limit. If nothing is left after sorting out, an alert is shown
    // instead of an empty answer.
    const Case cases[] = {
        { "one picture", { PhotoPickerFilter::Images, 1 }, chosen({ "old.png" }), { "old.png" }, nullptr },
        { "several, up to the limit, the wrong kinds left out", { PhotoPickerFilter::Images, 2 },
            chosen({ "clip.mp4", "anim.gif", "notes.txt", "old.png", "broken.png" }), { "anim.gif", "old.png" },
            nullptr },
        { "a movie where pictures are asked for", { PhotoPickerFilter::Images, 1 }, chosen({ "clip.mp4" }), {},
            "Cannot open the file" },
        { "cancelled", { PhotoPickerFilter::Any, 1 }, cancelled, {}, nullptr },
        { "no chooser on this desktop", { PhotoPickerFilter::Any, 1 }, none, {}, "No file chooser" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = {};
        auto picker = showPicker(c.configuration);
        std::vector<desktop::FileChooserRequest> asked;
        std::function<void(FileChooserAnswer)> reply;
        // Stands in for the desktop: it records the request and keeps the callback, so the test
        // decides when the answer arrives and can look at the picker while the chooser counts as
        // open. It returns null as there is no running chooser to hand over.
        picker->setFileChooserForTesting(
            [&](desktop::FileChooserRequest request, std::function<void(FileChooserAnswer)> done) {
                asked.push_back(std::move(request));
                reply = std::move(done);
                return nullptr;
            });
        picker->browseButton().sendActions(ui::ControlEvent::TouchUpInside);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(picker->browseButton().isEnabled()) << "one chooser at a time";
        // The action is sent even though the button is disabled, so the picker itself also has to
        // refuse a second chooser; the count of requests stays at 1.
        picker->browseButton().sendActions(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(asked.size(), 1u);
        // A limit of 1 asks for a single file, and any other value, 0 included, for several.
        EXPECT_EQ(asked[0].multiple, c.configuration.selectionLimit != 1);
        EXPECT_EQ(asked[0].folder, std::nullopt) << "the test home has no pictures folder";

        reply(c.answer);
        finishAnimations();
        // The button comes back after every kind of answer, so a cancelled or failed attempt can
        // be repeated.
        EXPECT_TRUE(picker->browseButton().isEnabled());
        EXPECT_EQ(names(answer.results), c.results);
        // Cancelling the chooser does not cancel the picker: without results the callback is not
        // called and the picker stays open.
        EXPECT_EQ(answer.calls, c.results.empty() ? 0 : 1);
        auto* alert = dynamic_cast<ui::AlertController*>(picker->presentedViewController());
        EXPECT_EQ(alert ? alert->alertTitle().value_or("") : "", c.alert ? c.alert : "");
        if (alert) {
            picker->dismiss(false);
            finishAnimations();
        }
    }
}

// The desktop chooser Browse opened must not outlive what the person is doing in the app: cancelling the picker, or
// the picker going away, ends it (here a dialog program that is still waiting for its user).
TEST_F(PhotoPickerTest, TheDesktopChooserClosesWithThePicker)
{
    testing_support::ScopedEnvironment environment;
    auto programs = home.path() / "programs";
    std::filesystem::create_directories(programs);
    // Only the folder with the script is searched, so a zenity installed on the machine is not
    // started. That is also why the script names mv and sleep by their full paths.
    environment.set("PATH", programs.string());
    // The script writes the id to a .part file and renames it, so this path appears only with its
    // content complete and waiting for it to exist is enough.
    auto pidFile = home.path() / "zenity.pid";
    // exec keeps the script's process id for the waiting dialog.
    std::ofstream(programs / "zenity") << "#!/bin/sh\necho $$ > " << pidFile.string() << ".part; /bin/mv "
                                       << pidFile.string() << ".part " << pidFile.string()
                                       << "; exec /bin/sleep 600 2>/dev/null\n";
    // The script was created as an ordinary file and needs the execute permission before it can be
    // started.
    std::filesystem::permissions(programs / "zenity", std::filesystem::perms::owner_all);

    struct Case {
        const char* name;
        // Takes the reference itself and not a copy, so that a case can clear the test's own hold
        // on the picker.
        std::function<void(Ref<PhotoPicker>&)> leave;
        // Whether the picker is gone after leaving. Cancel only ends it, while the test's
        // reference keeps it alive, so the dialog has to end there without the picker being
        // destroyed.
        bool released;
    };
    const Case cases[] = {
        { "Cancel",
            [](Ref<PhotoPicker>& picker) { picker->cancelButton().sendActions(ui::ControlEvent::TouchUpInside); },
            false },
        { "the picker goes",
            [&](Ref<PhotoPicker>& picker) {
                // The window holds the picker as well, so both references must go before it can be
                // destroyed.
                window->setRootViewController(nullptr);
                picker = nullptr;
                // A screen taken out of the window goes once the task that took it out has ended.
                loop.runUntilIdle();
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the id left by the case before, which would otherwise end the wait at once and
        // point to a process that is already gone.
        std::filesystem::remove(pidFile);
        auto picker = showPicker({ PhotoPickerFilter::Any, 1 });
        // Watches the picker without keeping it alive, which would defeat the second case.
        WeakRef<PhotoPicker> weakPicker = picker;
        // Opens a real chooser this time. The bus address names a socket that does not exist, so
        // the portal cannot answer and the fake zenity is run.
        picker->setFileChooserForTesting([&](desktop::FileChooserRequest request, auto done) {
            return desktop::FileChooser::open(std::move(request), std::move(done),
                { "unix:path=" + (home.path() / "no-bus").string(), true, { "zenity" } });
        });
        picker->browseButton().sendActions(ui::ControlEvent::TouchUpInside);
        ASSERT_TRUE(testing_support::waitUntil([&] { return std::filesystem::exists(pidFile); }, "zenity to start"));
        pid_t pid = std::stoi(base::readFile(pidFile).valueOr("0"));
        // Stops before any signal is sent to id 0, which kill takes as the whole process group of
        // the caller, the test itself included. A file that cannot be read gives 0 as well.
        ASSERT_GT(pid, 0);

        c.leave(picker);
        EXPECT_EQ(weakPicker.expired(), c.released);
        // Gone, not a zombie: the chooser's thread reaped it. A failed run does not leave its dialog behind.
        if (!testing_support::waitUntil(
                [&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, "zenity to be ended and reaped"))
            ::kill(pid, SIGKILL);
    }
}

// Without a chooser the alert says, in the user's words, what to install and offers the path field; a chooser that
// failed is named with its reason.
TEST_F(PhotoPickerTest, WithoutAChooserTheAlertSaysWhatToInstallAndOffersThePathField)
{
    using desktop::FileChooserAnswer;
    // What this machine answers with no portal on the session bus and neither program on the path.
    testing_support::ScopedEnvironment environment;
    // Points to a folder that was never created, so neither program can be found, whatever the
    // machine has installed.
    environment.set("PATH", (home.path() / "no-programs").string());
    auto nothing = desktop::FileChooser::choose(
        {}, { "unix:path=" + (home.path() / "no-bus").string(), true, { "zenity", "kdialog" } });
    // This outcome comes from the real chooser code and is used as the first case, so the wording
    // checked below belongs to a message that can really occur.
    ASSERT_EQ(nothing.outcome, FileChooserAnswer::Outcome::Unavailable);
    FileChooserAnswer failed;
    failed.outcome = FileChooserAnswer::Outcome::Unavailable;
    failed.message = "zenity ended with status 5";
    struct Case {
        const char* name;
        FileChooserAnswer answer;
        std::vector<std::string> said;
    };
    // The parts are searched for one by one, so the rest of the message can change without
    // breaking the test.
    const Case cases[] = {
        { "none installed", nothing,
            { "no file chooser", "xdg-desktop-portal-gtk, zenity or kdialog", "type the file's path" } },
        { "one failed", failed, { "could not be opened (zenity ended with status 5)", "type the file's path" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = showPicker({ PhotoPickerFilter::Any, 1 });
        std::function<void(FileChooserAnswer)> reply;
        picker->setFileChooserForTesting([&](desktop::FileChooserRequest, std::function<void(FileChooserAnswer)> done) {
            reply = std::move(done);
            return nullptr;
        });
        picker->browseButton().sendActions(ui::ControlEvent::TouchUpInside);
        reply(c.answer);
        finishAnimations();
        auto* alert = dynamic_cast<ui::AlertController*>(picker->presentedViewController());
        ASSERT_TRUE(alert);
        std::string message = alert->message().value_or("");
        for (const auto& words : c.said)
            EXPECT_NE(message.find(words), std::string::npos) << message;
        // The names of the bus belong to the cause and not to what a user can act on, so they must
        // not get into the alert even though the first case failed on the bus too.
        for (const char* busWords : { "DBus", "org.freedesktop", "session bus" })
            EXPECT_EQ(message.find(busWords), std::string::npos) << message;

        // Return takes the alert's offer: the path field, ready for typing.
        EXPECT_TRUE(window->sendKeyEvent(ui::Key::Return));
        finishAnimations();
        EXPECT_EQ(picker->presentedViewController(), nullptr);
        // The alert has to be gone before the field can be typed into, so both are checked after
        // the animations.
        EXPECT_TRUE(picker->pathFieldForTesting().isFirstResponder());
        // Gives up the focus before the next round shows another picker in the same window.
        picker->pathFieldForTesting().resignFirstResponder();
    }
}

TEST_F(PhotoPickerTest, TheChooserIsAskedForWhatTheFilterAllows)
{
    // The request names a starting folder only if the pictures folder exists; the Browse test
    // relies on the opposite, a home without one.
    std::filesystem::create_directories(home.pictures());
    auto images = PhotoPicker::fileChooserRequest({ PhotoPickerFilter::Images, 1 });
    EXPECT_EQ(images.title, "Photos");
    EXPECT_EQ(images.mimeTypes, (std::vector<std::string> { "image/png", "image/jpeg", "image/gif", "image/webp" }));
    EXPECT_EQ(images.folder, home.pictures());
    auto videos = PhotoPicker::fileChooserRequest({ PhotoPickerFilter::Videos, 0 });
    EXPECT_EQ(videos.mimeTypes, (std::vector<std::string> { "video/mp4", "video/quicktime", "video/x-m4v" }));
    // The limit is 0 here, no limit, so more than one file may be chosen.
    EXPECT_TRUE(videos.multiple);
    auto any = PhotoPicker::fileChooserRequest({ PhotoPickerFilter::Any, 1 });
    // The 4 picture types and the 3 movie types together. The patterns have to add up in the same
    // way, so a type added to one filter must reach the combined one.
    EXPECT_EQ(any.mimeTypes.size(), 7u);
    EXPECT_EQ(any.patterns.size(), images.patterns.size() + videos.patterns.size());
}

TEST(PhotoPickerResultTest, KindComesFromTheContentNotTheName)
{
    testing_support::TempHome home;
    auto png = gfx::encodePng(*av::testing::makeFrame({ 4, 4 }, 0));
    ASSERT_TRUE(png.hasValue());
    av::testing::writeBytes(home.path() / "picture.gif", std::string(png.value().begin(), png.value().end()));
    av::testing::writeBytes(home.path() / "empty.png", "");
    EXPECT_EQ(PhotoPickerResult::kindOfFile(home.path() / "picture.gif"), PickedMediaKind::Image);
    EXPECT_EQ(PhotoPickerResult::kindOfFile(home.path() / "empty.png"), std::nullopt);

    // The kind is given by hand and disagrees with the content. The file holds a whole PNG, so
    // loadImage refuses because of the kind and not because the decoding fails.
    PhotoPickerResult movie(PickedMediaKind::Movie, home.path() / "picture.gif");
    EXPECT_FALSE(movie.loadImage().hasValue());
}

} // namespace

// Sound files and still pictures share the movie container's "ftyp" box; listed as videos they would show
// an empty cell that opens nothing.
TEST(PhotoPickerResultTest, OnlyMovieBrandsOfTheMovieContainerAreMovies)
{
    // Brands are exactly four characters, so the shorter ones are padded with spaces that must not
    // be trimmed.
    struct Case {
        const char* brand;
        std::optional<PickedMediaKind> kind;
    };
    const Case cases[] = {
        { "isom", PickedMediaKind::Movie },
        { "mp42", PickedMediaKind::Movie },
        { "qt  ", PickedMediaKind::Movie },
        { "M4V ", PickedMediaKind::Movie },
        { "M4A ", std::nullopt },
        { "heic", std::nullopt },
        { "mif1", std::nullopt },
        { "avif", std::nullopt },
    };
    testing_support::TempHome home;
    for (const auto& test : cases) {
        // The extension says nothing about the content, which leaves the brand as the only thing
        // to go by. Each case overwrites the same file.
        auto file = home.path() / "media.bin";
        // Builds one complete box: 4 bytes of size, "ftyp", the brand and 12 zero bytes make 24,
        // the 0x18 in the size. The length of 8 is given because the text starts with zero bytes,
        // which would end it at once. The literal is split because the f of "ftyp" would otherwise
        // be read as another hex digit of \x18.
        av::testing::writeBytes(file,
            std::string("\0\0\0\x18"
                        "ftyp",
                8)
                + test.brand + std::string(12, '\0'));
        EXPECT_EQ(PhotoPickerResult::kindOfFile(file), test.kind) << test.brand;
    }
}

/*
 * Checks how the paint board of a canvas is stored, restored, layered and rebuilt.
 * paintToDictionary writes picture, brush and z-order into a record, and restorePaint applies such
 * a record to another canvas. The tests reach the board through the paint layer and find its depth
 * by its index among the subviews of imgView, where 0 is the back. A fixed stroke with a known
 * midpoint lets them compare pixels before and after.
 */
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMPaintLayer.h"
#include "platform/gfx/Image.h"
#include "platform/kit/DrawingView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/HexColor.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace {

using namespace editor_canvas_test;

class PaintLayerTest : public CanvasTest {
protected:
    // Fetches the board afresh on each call, which matters because a relayout replaces it. The
    // cast to a reference throws std::bad_cast if the board is of another type.
    static kit::DrawingView& board(LMEditorView& canvas)
    {
        return dynamic_cast<kit::DrawingView&>(*canvas.paintLayer().imgPaintBoard());
    }
    // The segment from (20, 20) to (120, 80) has its midpoint at (70, 50), the point the pixel
    // checks sample.
    static void paintStroke(kit::DrawingView& board)
    {
        board.beginStroke({ 20, 20 });
        board.continueStroke({ 120, 80 });
        board.endStroke();
    }
    // Compares by identity and gives SIZE_MAX for a view that is not in the canvas, which one test
    // uses to show that the old board is gone.
    static size_t indexOf(LMEditorView& canvas, const ui::View* view)
    {
        const auto& subviews = canvas.imgView()->subviews();
        for (size_t i = 0; i < subviews.size(); ++i) {
            if (subviews[i].get() == view)
                return i;
        }
        return SIZE_MAX;
    }
    // The view tree and the object list are filled separately: the first decides the z-order the
    // tests measure, the second makes the view known as a canvas object.
    Ref<LMImageObjectView> addObject(LMEditorView& canvas)
    {
        auto object = LMImageObjectView::create({ 0, 0, 100, 100 });
        object->setImage(makeImage(70, 70), std::nullopt, false);
        canvas.imgView()->addSubview(object);
        canvas.objects().addToArrayObjects(object);
        return object;
    }
};

TEST_F(PaintLayerTest, UntouchedBoardWritesTheDefaults)
{
    auto canvas = makePhotoCanvas();
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("p1"));
    auto record = canvas->paintLayer().paintToDictionary("p1");
    EXPECT_EQ(record["dataUrl"], "");
    EXPECT_EQ(record["brushColor"], "#FFFFFFFF");
    EXPECT_EQ(record["brushSize"], 5.0);
    EXPECT_EQ(record["zIndex"], int64_t(indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get())));
    // The type matters as well as the value: on reading, a place that is not an integer, such as
    // 2.5, leaves the board where it is.
    EXPECT_TRUE(record["zIndex"].is_number_integer());
    EXPECT_EQ(canvas->paintLayer().paintImageLocalUrl(), "");
    // With nothing painted and no file written, there is no picture for the web form to name.
    EXPECT_FALSE(canvas->paintLayer().paintImageObjectRecord("p1"));
}

TEST_F(PaintLayerTest, RecordRoundTripsPictureBrushAndPlace)
{
    auto canvas = makePhotoCanvas();
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("p1"));
    auto& paint = board(*canvas);
    paint.setLineColor({ 0, 0, 1, 1 });
    paint.setLineWidth(12);
    paintStroke(paint);
    auto first = canvas->paintLayer().paintToDictionary("p1");
    auto second = canvas->paintLayer().paintToDictionary("p1");
    // Every write stores a new file and names the newest.
    ASSERT_TRUE(first["dataUrl"].get<std::string>().starts_with("data/"));
    EXPECT_NE(first["dataUrl"], second["dataUrl"]);
    EXPECT_EQ(canvas->paintLayer().paintImageLocalUrl(), second["dataUrl"]);
    EXPECT_EQ(second["brushColor"], "#0000FFFF");
    // The web form names the file of the last write and writes none of its own.
    auto web = canvas->paintLayer().paintImageObjectRecord("p1");
    ASSERT_TRUE(web);
    EXPECT_EQ((*web)["type"], "Sprite");
    EXPECT_EQ((*web)["dataUrl"], second["dataUrl"]);

    // A second canvas starts with an untouched board, so whatever it shows afterwards came from
    // the record.
    auto other = makePhotoCanvas();
    other->paintLayer().restorePaint("p1", second);
    auto& restored = board(*other);
    EXPECT_TRUE(restored.holdsAnything());
    EXPECT_EQ(restored.lineWidth(), 12);
    EXPECT_EQ(shell::hexString(restored.lineColor()), "#0000FFFF");
    // Restoring reads a file but does not count as a write, so the new canvas has no local file
    // name of its own yet.
    EXPECT_EQ(other->paintLayer().paintImageLocalUrl(), "");
    auto picture = restored.image();
    ASSERT_TRUE(picture);
    auto original = paint.image();
    // The stroke's pixels come back where they were painted.
    auto scale = picture->scale();
    // The point (70, 50) is turned into pixels by the picture's scale. It lies on the centre line
    // of a stroke 12 wide, well away from its antialiased edges.
    auto at = picture->pixelAt(int(70 * scale), int(50 * scale));
    EXPECT_GT(at.b, 200);
    EXPECT_EQ(at, original->pixelAt(int(70 * scale), int(50 * scale)));
}

// Missing keys are not treated alike: an absent colour leaves the default white, while an absent
// size sets the width to 0. Colour strings end in the alpha pair, so #FF000080 is red at 128 /
// 255, about half opaque. A picture file that cannot be found leaves the board empty, yet the
// brush is still applied.
TEST_F(PaintLayerTest, ReadingAppliesEachKeyAsStored)
{
    struct Case {
        const char* name;
        base::Json record;
        std::string colour;
        double width;
    };
    const Case cases[] = {
        { "no brush size reads as 0", { { "brushColor", "#FF000080" } }, "#FF000080", 0 },
        { "integer colour 0 is opaque black", { { "brushColor", 0 }, { "brushSize", 7 } }, "#000000FF", 7 },
        { "missing colour leaves the brush", { { "brushSize", 3.5 } }, "#FFFFFFFF", 3.5 },
        { "missing picture is no picture", { { "dataUrl", "data/gone.png" }, { "brushSize", 2 } }, "#FFFFFFFF", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makePhotoCanvas();
        canvas->paintLayer().restorePaint("p1", c.record);
        EXPECT_EQ(shell::hexString(board(*canvas).lineColor()), c.colour);
        EXPECT_EQ(board(*canvas).lineWidth(), c.width);
        EXPECT_FALSE(board(*canvas).holdsAnything());
    }
}

// With two objects added, places outside the stack are pulled to its nearest end: -4 gives 0 and
// 999 gives the last index. A fraction is not rounded but ignored, for which the table uses
// SIZE_MAX - 1, meaning the index held before the restore.
TEST_F(PaintLayerTest, StoredPlaceIsKeptWithinTheLayers)
{
    struct Case {
        const char* name;
        base::Json zIndex;
        // Where the board ends: an index, or SIZE_MAX for the front.
        size_t expected;
    };
    const Case cases[] = {
        { "just above the photo", 1, 1 },
        { "backmost", 0, 0 },
        { "far past the front", 999, SIZE_MAX },
        { "negative", -4, 0 },
        { "not an integer", 2.5, SIZE_MAX - 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makePhotoCanvas();
        addObject(*canvas);
        addObject(*canvas);
        // Leaving paint mode brings the board to the front, so the cases that end at 0 or 1 show a
        // real move.
        canvas->paintLayer().setPaintMode(false); // in front
        size_t before = indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get());
        canvas->paintLayer().restorePaint("p1", { { "zIndex", c.zIndex } });
        size_t last = canvas->imgView()->subviews().size() - 1;
        size_t index = indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get());
        if (c.expected == SIZE_MAX)
            EXPECT_EQ(index, last);
        else if (c.expected == SIZE_MAX - 1)
            EXPECT_EQ(index, before);
        else
            EXPECT_EQ(index, c.expected);
    }
}

TEST_F(PaintLayerTest, PaintModeTakesTouchesAndComesToTheFront)
{
    auto canvas = makePhotoCanvas();
    auto object = addObject(*canvas);
    // Handles and active object are both set, so that entering paint mode has a selection to
    // clear.
    object->showEditingHandles(true);
    canvas->objects().setActiveObjectView(object);
    canvas->paintLayer().setPaintMode(true);
    EXPECT_TRUE(canvas->paintLayer().imgPaintBoard()->isUserInteractionEnabled());
    EXPECT_EQ(indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get()), canvas->imgView()->subviews().size() - 1);
    EXPECT_FALSE(object->isShowingEditingHandles());
    // This object is added above the board, so the last check passes only if leaving paint mode
    // raises the board again.
    addObject(*canvas);
    canvas->paintLayer().setPaintMode(false);
    EXPECT_FALSE(canvas->paintLayer().imgPaintBoard()->isUserInteractionEnabled());
    EXPECT_EQ(indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get()), canvas->imgView()->subviews().size() - 1);
}

TEST_F(PaintLayerTest, RelayoutKeepsThePaintingBrushAndPlace)
{
    auto canvas = makePhotoCanvas();
    auto& paint = board(*canvas);
    paint.setLineColor({ 0, 1, 0, 1 });
    paint.setLineWidth(9);
    paintStroke(paint);
    // Taken before the relayout, since the board behind this reference is about to be replaced.
    auto before = paint.image();
    size_t index = indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get());
    canvas->setupCanvasLayers(canvas->imgView()->bounds());
    auto& again = board(*canvas);
    // From here the old reference serves only for its address, to show that a different board is
    // in place and the old one has left the canvas.
    EXPECT_NE(&again, &paint);
    EXPECT_TRUE(again.holdsAnything());
    EXPECT_EQ(again.lineWidth(), 9);
    EXPECT_EQ(indexOf(*canvas, canvas->paintLayer().imgPaintBoard().get()), index);
    EXPECT_EQ(indexOf(*canvas, &paint), SIZE_MAX);
    auto after = again.image();
    ASSERT_TRUE(after);
    auto scale = after->scale();
    EXPECT_EQ(after->pixelAt(int(70 * scale), int(50 * scale)), before->pixelAt(int(70 * scale), int(50 * scale)));
}

} // namespace

/*
 * Checks how SVG path data becomes a Path, using text for commands and geometry for arcs. The
 * describe helper prints a path in a fixed notation, so the grammar and error tests compare
 * strings. Arcs turn into cubic curves whose control points are awkward to list, so they are
 * judged by bounds, curve count and end point instead. The last test covers the optional output
 * that receives the part read before an error.
 */
#include "platform/gfx/SvgPathData.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace gfx;

namespace {

// "M 0 0 L 10 10 Q 1 2 3 4 C 1 2 3 4 5 6 Z", numbers rounded to 3 decimals.
std::string describe(const Path& path)
{
    std::ostringstream out;
    // Rounding can leave a negative zero, which would print as -0 and break the string comparison,
    // so a zero of either sign is written as plain 0.
    auto number = [&](double v) {
        double rounded = std::round(v * 1000) / 1000;
        out << ' ' << (rounded == 0 ? 0.0 : rounded);
    };
    for (const Path::Element& element : path.elements()) {
        // The separator goes before each element but the first, so the text has no leading or
        // trailing space.
        if (out.tellp() > 0)
            out << ' ';
        int points = 0;
        switch (element.type) {
        case Path::ElementType::MoveTo:
            out << 'M';
            points = 1;
            break;
        case Path::ElementType::LineTo:
            out << 'L';
            points = 1;
            break;
        case Path::ElementType::QuadCurveTo:
            out << 'Q';
            points = 2;
            break;
        case Path::ElementType::CurveTo:
            out << 'C';
            points = 3;
            break;
        case Path::ElementType::Close:
            out << 'Z';
            break;
        }
        // The element type decides how many entries of points are meaningful. Close has none, so
        // just its letter is printed.
        for (int i = 0; i < points; ++i) {
            number(element.points[i].x);
            number(element.points[i].y);
        }
    }
    return out.str();
}

} // namespace

TEST(SvgPathDataTest, GrammarOfCommands)
{
    struct Case {
        const char* data;
        const char* expected;
    };
    // Numbers end where the next cannot continue them, so .5.5 is two values. Pairs after a move
    // become lines, relative if the move was. S and T mirror the previous control point about the
    // current one: after C 1 2 3 4 5 6 it is (2*5-3, 2*6-4) = (7, 8). Following a different kind
    // of command, they use the current point itself. Drawing after a close starts with an explicit
    // move to the subpath's start. A zero radius gives a line, and an arc ending where it began
    // adds nothing.
    const Case cases[] = {
        { "", "" },
        { "M10 20L30 40", "M 10 20 L 30 40" },
        { "m10 20 l5 5", "M 10 20 L 15 25" },
        { "M0 0 10 10 20 0", "M 0 0 L 10 10 L 20 0" },
        { "m1 1 10 10 5 0", "M 1 1 L 11 11 L 16 11" },
        { "M0,0H10V5h-3v2", "M 0 0 L 10 0 L 10 5 L 7 5 L 7 7" },
        { "M.5.5L-1e1-2", "M 0.5 0.5 L -10 -2" },
        { "M1.5e+1,+2E0", "M 15 2" },
        { "  M 1 2 \n\t L 3 4 , 5 6  ", "M 1 2 L 3 4 L 5 6" },
        { "M0 0C1 2 3 4 5 6S9 10 11 12", "M 0 0 C 1 2 3 4 5 6 C 7 8 9 10 11 12" },
        { "M0 0c1 2 3 4 5 6s4 4 6 6", "M 0 0 C 1 2 3 4 5 6 C 7 8 9 10 11 12" },
        { "M0 0L5 5S9 10 11 12", "M 0 0 L 5 5 C 5 5 9 10 11 12" },
        { "M0 0Q5 5 10 0T20 0", "M 0 0 Q 5 5 10 0 Q 15 -5 20 0" },
        { "M0 0q5 5 10 0t10 0", "M 0 0 Q 5 5 10 0 Q 15 -5 20 0" },
        { "M0 0C1 1 2 2 3 3T6 6", "M 0 0 C 1 1 2 2 3 3 Q 3 3 6 6" },
        { "M10 10l10 0z l0 10", "M 10 10 L 20 10 Z M 10 10 L 10 20" },
        { "M0 0L1 1ZM5 5L6 6z", "M 0 0 L 1 1 Z M 5 5 L 6 6 Z" },
        { "M0 0 A0 5 0 0 1 10 10", "M 0 0 L 10 10" },
        { "M0 0 A5 5 0 0 1 0 0", "M 0 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto path = parseSvgPathData(c.data);
        ASSERT_TRUE(path.hasValue()) << path.error().toString();
        EXPECT_EQ(describe(path.value()), c.expected);
    }
}

TEST(SvgPathDataTest, ArcsFollowTheirFlagsAndRadii)
{
    struct Case {
        const char* data;
        Rect bounds;
        // One cubic per quarter turn is expected: 1 for a quarter, 2 for a half and 3 for three
        // quarters.
        size_t curves;
        Point end;
    };
    const Case cases[] = {
        // A half circle from (0,0) to (20,0): sweep 1 turns with growing angles, which on a y-down screen
        // passes above the chord; sweep 0 passes below.
        { "M0 0 A10 10 0 0 1 20 0", { 0, -10, 20, 10 }, 2, { 20, 0 } },
        { "M0 0 A10 10 0 0 0 20 0", { 0, 0, 20, 10 }, 2, { 20, 0 } },
        // Radii too small to reach are scaled up until they do.
        { "M0 0 A1 1 0 0 1 20 0", { 0, -10, 20, 10 }, 2, { 20, 0 } },
        // Through (0,0) and (10,10) on a circle of radius 10: the large arc is three quarters of it.
        { "M0 0 A10 10 0 1 0 10 10", { -10, 0, 20, 20 }, 3, { 10, 10 } },
        { "M0 0 A10 10 0 0 1 10 10", { 0, 0, 10, 10 }, 1, { 10, 10 } },
        // Flags written without separators, relative end point.
        { "M5 5a10 10 0 1020 0", { 5, 5, 20, 10 }, 2, { 25, 5 } },
        // Radii 20 and 10 turned 90 degrees behave like radii 10 and 20.
        { "M0 0 A20 10 90 0 1 0 40", { 0, 0, 10, 40 }, 2, { 0, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto path = parseSvgPathData(c.data);
        ASSERT_TRUE(path.hasValue()) << path.error().toString();
        Rect bounds = path.value().bounds();
        EXPECT_NEAR(bounds.minX(), c.bounds.minX(), 1e-3);
        EXPECT_NEAR(bounds.minY(), c.bounds.minY(), 1e-3);
        EXPECT_NEAR(bounds.width(), c.bounds.width(), 1e-3);
        EXPECT_NEAR(bounds.height(), c.bounds.height(), 1e-3);
        size_t curves = 0;
        for (auto& element : path.value().elements())
            curves += element.type == Path::ElementType::CurveTo;
        EXPECT_EQ(curves, c.curves);
        // Entry 2 is the end point of a cubic. It is compared without the tolerance used for the
        // bounds, so error from the arc arithmetic must not leak into it.
        EXPECT_EQ(path.value().elements().back().points[2], c.end) << "the arc ends exactly where the data says";
    }
}

TEST(SvgPathDataTest, DataInErrorKeepsWhatCameBeforeIt)
{
    struct Case {
        const char* data;
        const char* partial;
    };
    // A command with a missing or bad argument is dropped whole: L20 without its y adds no line.
    // Overflowing numbers such as 1e999, the word nan, doubled commas and arc flags other than 0
    // and 1 count as errors too.
    const Case cases[] = {
        { "L10 10", "" },
        { "10 10", "" },
        { "hello", "" },
        { "M10", "" },
        { "M10 10 X 5 5", "M 10 10" },
        { "M0 0 L10 10 L20", "M 0 0 L 10 10" },
        { "M0 0 A10 10 0 2 1 5 5", "M 0 0" },
        { "M0 0 L1e999 0", "M 0 0" },
        { "M0 0 L10 0 Z 5", "M 0 0 L 10 0 Z" },
        { "M0 0 L5 5 e5", "M 0 0 L 5 5" },
        { "M0 0 L5,,5", "M 0 0" },
        { "M0 0 L nan 5", "M 0 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Path partial;
        // Starts with a stray point, so the test also proves that the parser replaces the old
        // contents, even when nothing could be read and the result is empty.
        partial.moveTo({ 99, 99 });
        auto path = parseSvgPathData(c.data, &partial);
        ASSERT_FALSE(path.hasValue());
        EXPECT_EQ(path.error().code, base::ErrorCode::Parse);
        EXPECT_EQ(describe(partial), c.partial);
    }
}

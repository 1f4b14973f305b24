/*
 * Reads a transform list entry by entry and folds the matrix of each into a running product.
 * Letters form a name, numbers are collected up to the closing bracket, and the name together with
 * the count of numbers selects the matrix. Any failure ends the parse with an error that quotes
 * the start of the text, so no partial transform is returned.
 */
#include "platform/gfx/SvgTransform.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/gfx/SvgNumberScanner.h"

namespace gfx {

namespace {

    double radians(double degrees)
    {
        return degrees * std::numbers::pi / 180;
    }

    base::Error transformError(std::string_view text, const std::string& what)
    {
        return base::makeError(
            base::ErrorCode::Parse, "transform \"" + std::string(text.substr(0, 80)) + "\": " + what);
    }

} // namespace

base::Expected<AffineTransform> parseSvgTransform(std::string_view text)
{
    AffineTransform total;
    SvgNumberScanner scanner(text);
    scanner.skipWhitespace();
    while (!scanner.atEnd()) {
        std::string name;
        while (std::isalpha(static_cast<unsigned char>(scanner.peek()))) {
            name += scanner.peek();
            scanner.advance();
        }
        scanner.skipWhitespace();
        if (name.empty() || !scanner.consume('('))
            return transformError(text, "expected a transform name and '('");
        // Unset places stay zero, so "rotate(45)" has its centre at the origin and both of its
        // translations do nothing.
        double args[6] = {};
        int count = 0;
        scanner.skipWhitespace();
        while (!scanner.consume(')')) {
            // Checked before the read, so a seventh number is an error instead of a write past the
            // array.
            if (count == 6)
                return transformError(text, "too many numbers in " + name);
            auto number = scanner.readNumber();
            if (!number)
                return transformError(text, "bad number in " + name);
            args[count++] = *number;
            scanner.skipCommaWhitespace();
        }

        AffineTransform step;
        if (name == "matrix" && count == 6) {
            step = { args[0], args[1], args[2], args[3], args[4], args[5] };
        } else if (name == "translate" && (count == 1 || count == 2)) {
            step = AffineTransform::makeTranslation(args[0], count == 2 ? args[1] : 0);
        } else if (name == "scale" && (count == 1 || count == 2)) {
            step = AffineTransform::makeScale(args[0], count == 2 ? args[1] : args[0]);
        } else if (name == "rotate" && (count == 1 || count == 3)) {
            // About (cx, cy): move the centre to the origin, turn, move back.
            step = AffineTransform::makeTranslation(-args[1], -args[2])
                       .concatenating(AffineTransform::makeRotation(radians(args[0])))
                       .concatenating(AffineTransform::makeTranslation(args[1], args[2]));
        } else if (name == "skewX" && count == 1) {
            // x gains tan(angle) times y, so skewX(45) moves (0, 10) to about (10, 10).
            step = { 1, 0, std::tan(radians(args[0])), 1, 0, 0 };
        } else if (name == "skewY" && count == 1) {
            step = { 1, std::tan(radians(args[0])), 0, 1, 0, 0 };
        } else {
            return transformError(text, name + " with " + std::to_string(count) + " numbers");
        }
        // The new entry goes in front because it acts before those to its left. With "translate(10
        // 0) scale(2)", x = 3 is first doubled to 6 and then moved to 16.
        total = step.concatenating(total);
        scanner.skipCommaWhitespace();
    }
    return total;
}

} // namespace gfx

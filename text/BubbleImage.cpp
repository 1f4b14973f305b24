/*
 * Turns a bubble kind into a picture by text substitution on an SVG template. makeBubbleImage
 * loads the template text, puts colours and stroke width into it as strings, then
 * renderBubbleImage widens the root element's box and has the result rasterised. The kind table at
 * the top feeds all three lookups between type, raw name and inner box, so they cannot disagree.
 * Substitution works on a copy, which leaves the cached template with its placeholders for the
 * next call. A failed step ends in a null image without a reason.
 */
#include "text/BubbleImage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <span>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"

namespace {

// `raw` is both the text bubbleTypeFromRawValue accepts and the resource name templateText asks
// the bundle for, so renaming one means renaming the file too.
struct BubbleKind {
    LM_BUBBLE_TYPE type;
    std::string_view raw;
    std::array<float, 4> box;
};

constexpr BubbleKind kKinds[] = {
    { LM_BUBBLE_TYPE::square, "bubble_square", { 0.06f, 0.06f, 0.22f, 0.06f } },
    { LM_BUBBLE_TYPE::comic, "bubble_comic", { 0.25f, 0.20f, 0.25f, 0.20f } },
    { LM_BUBBLE_TYPE::thought, "bubble_thought", { 0.15f, 0.17f, 0.17f, 0.15f } },
    { LM_BUBBLE_TYPE::talk, "bubble_talk", { 0.15f, 0.12f, 0.15f, 0.12f } },
    { LM_BUBBLE_TYPE::none, "none", { 0, 0, 0, 0 } },
};

// Bubble pictures are at most a screen's worth of pixels.
constexpr int64_t kPixelLimit = 4096 * 4096;

// Walks from lead byte to lead byte, checking that each is followed by the number of continuation
// bytes it announces. Empty text passes.
bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The top bits give the number of bytes that follow: 0xE2 >> 4 is 0xE, so two more. 9
        // marks a byte that cannot start a sequence, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        // `i + extra` is the index of the sequence's last byte, so this also catches text that
        // ends in mid-character and keeps the loop below inside the text.
        if (extra == 9 || i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// `from` must not be empty, or the search would match at every position.
void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains `from` is not
        // replaced again.
        at += to.size();
    }
}

} // namespace

std::string_view rawValue(LM_BUBBLE_TYPE type)
{
    for (auto& kind : kKinds) {
        if (kind.type == type)
            return kind.raw;
    }
    return "none";
}

std::optional<LM_BUBBLE_TYPE> bubbleTypeFromRawValue(std::string_view raw)
{
    for (auto& kind : kKinds) {
        if (kind.raw == raw)
            return kind.type;
    }
    return std::nullopt;
}

std::array<float, 4> bubbleInnerBox(LM_BUBBLE_TYPE type)
{
    for (auto& kind : kKinds) {
        if (kind.type == type)
            return kind.box;
    }
    return { 0, 0, 0, 0 };
}

namespace bubble_image {

std::string hexStringRGB(gfx::Color color)
{
    // Clamping keeps every channel to two hex digits, so the text fits the eight bytes with its
    // terminator. 0.5 becomes 127.5, rounds to 128 and prints as 80.
    auto channel = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    char buffer[8];
    std::snprintf(
        buffer, sizeof buffer, "#%02X%02X%02X", channel(color.red), channel(color.green), channel(color.blue));
    return buffer;
}

std::string decimalText(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // 2 is written as "2" and becomes "2.0"; "1e+20", "inf" and "nan" contain one of these letters
    // and stay as they are.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string fillTemplate(std::string svg, std::string_view fill, std::string_view stroke, std::string_view width)
{
    replaceAll(svg, "{FILL-COLOR}", fill);
    replaceAll(svg, "{STROKE-COLOR}", stroke);
    replaceAll(svg, "{STROKE-WIDTH}", width);
    return svg;
}

std::optional<std::string> templateText(LM_BUBBLE_TYPE type)
{
    if (type == LM_BUBBLE_TYPE::none)
        return std::nullopt;
    // Templates are bundle files that do not change while the app runs.
    static std::map<LM_BUBBLE_TYPE, std::optional<std::string>> cache;
    auto it = cache.find(type);
    if (it != cache.end())
        return it->second;
    std::optional<std::string> text;
    if (auto path = base::Bundle::main().pathForResource(rawValue(type), "svg", "bubbles")) {
        auto bytes = base::readFile(*path, 1 << 20);
        if (bytes.hasValue() && isValidUtf8(bytes.value()))
            text = std::move(bytes.value());
    }
    // A failed load is stored as well, so a missing or unreadable template is not looked for
    // again.
    cache.emplace(type, text);
    return text;
}

Ref<gfx::Image> renderBubbleImage(std::string_view svg, double outlineWidth, double scale)
{
    // The picture's own box grows by the outline width, half on each side, so a stroke centred on its
    // border is not cut: the root's view box is widened around the same drawing.
    static const std::regex kViewBox(
        R"re(viewBox\s*=\s*"\s*([-0-9.eE]+)[\s,]+([-0-9.eE]+)[\s,]+([-0-9.eE]+)[\s,]+([-0-9.eE]+)\s*")re");
    std::string text(svg);
    std::smatch match;
    auto rootEnd = text.find('>', text.find("<svg"));
    if (text.find("<svg") == std::string::npos || rootEnd == std::string::npos)
        return nullptr;
    // Only the text before the root tag's closing bracket is searched and rewritten, so a viewBox
    // on a nested element is left alone.
    std::string root = text.substr(0, rootEnd);
    if (!std::regex_search(root, match, kViewBox))
        return nullptr;
    double x = std::stod(match[1]);
    double y = std::stod(match[2]);
    double width = std::stod(match[3]);
    double height = std::stod(match[4]);
    if (!(width > 0 && height > 0))
        return nullptr;
    // With a view box of "0 0 100 80" and an outline of 4, half is 2 and the new box is "-2 -2 104
    // 84". A negative width counts as 0.
    double half = std::max(outlineWidth, 0.0) / 2;
    double outerWidth = width + 2 * half;
    double outerHeight = height + 2 * half;
    char viewBox[160];
    std::snprintf(
        viewBox, sizeof viewBox, "viewBox=\"%.17g %.17g %.17g %.17g\"", x - half, y - half, outerWidth, outerHeight);
    std::string rewrittenRoot = std::regex_replace(root, kViewBox, viewBox, std::regex_constants::format_first_only);
    // The root's own width and height follow the widened box.
    static const std::regex kWidth(R"re(\swidth\s*=\s*"[^"]*")re");
    static const std::regex kHeight(R"re(\sheight\s*=\s*"[^"]*")re");
    // The whitespace demanded in front of both names keeps stroke-width from matching. A root
    // without these attributes gets none added.
    rewrittenRoot = std::regex_replace(
        rewrittenRoot, kWidth, " width=\"" + decimalText(outerWidth) + "\"", std::regex_constants::format_first_only);
    rewrittenRoot = std::regex_replace(rewrittenRoot, kHeight, " height=\"" + decimalText(outerHeight) + "\"",
        std::regex_constants::format_first_only);
    // The remainder starts with the closing bracket itself, which completes the rewritten tag.
    text = rewrittenRoot + text.substr(rootEnd);
    gfx::Size pixels { std::ceil(outerWidth * scale), std::ceil(outerHeight * scale) };
    auto image
        = gfx::renderSvg(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), pixels, kPixelLimit);
    if (!image.hasValue())
        return nullptr;
    auto result = image.value();
    // Rounding up to whole pixels can change the ratio slightly, so the scale is taken from the
    // real pixel width: 100.5 points at scale 1 give 101 pixels and a scale of 101 / 100.5, which
    // keeps the width at 100.5 points.
    return result->withScaleAndOrientation(result->pixelWidth() / outerWidth, result->orientation());
}

Ref<gfx::Image> makeBubbleImage(LM_BUBBLE_TYPE type, std::optional<gfx::Color> bubbleColor,
    std::optional<gfx::Color> outlineColor, double outlineWidth, double scale)
{
    auto text = templateText(type);
    if (!text)
        return nullptr;
    // Without a colour the bubble is filled white and outlined black.
    std::string filled = fillTemplate(*text, bubbleColor ? hexStringRGB(*bubbleColor) : "#FFFFFF",
        outlineColor ? hexStringRGB(*outlineColor) : "#000000", decimalText(outlineWidth));
    return renderBubbleImage(filled, outlineWidth, scale);
}

} // namespace bubble_image

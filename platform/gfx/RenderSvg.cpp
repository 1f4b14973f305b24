#include "platform/gfx/RenderSvg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/detail/SvgExpansion.h"
#include "platform/gfx/detail/XmlEntities.h"

namespace gfx {

namespace {

    struct HandleDeleter {
        void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
    };
    struct ErrorDeleter {
        void operator()(GError* error) const { g_error_free(error); }
    };

    std::string messageOf(GError* error)
    {
        return error && error->message ? error->message : "unknown librsvg error";
    }

    // The document's own size in pixels; its viewBox size when width or height is missing or relative.
    std::optional<Size> naturalSizeOf(RsvgHandle* handle)
    {
        double width = 0;
        double height = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
            gboolean hasWidth = false;
            gboolean hasHeight = false;
            gboolean hasViewBox = false;
            RsvgLength intrinsicWidth {};
            RsvgLength intrinsicHeight {};
            RsvgRectangle viewBox {};
            rsvg_handle_get_intrinsic_dimensions(
                handle, &hasWidth, &intrinsicWidth, &hasHeight, &intrinsicHeight, &hasViewBox, &viewBox);
            if (!hasViewBox)
                return std::nullopt;
            width = viewBox.width;
            height = viewBox.height;
        }
        if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
            return std::nullopt;
        return Size(width, height);
    }

    // librsvg lays text out with the calling thread's default Pango font map, and a thread without one gets a
    // font map of its own: every thread that drew SVG text matched and sorted all the installed fonts again for
    // the same faces. Documents with text draw with one font map for the process instead, one document at a time,
    // as a font map is not for two threads at once.
    struct SharedTextFonts {
        std::mutex mutex;
        PangoFontMap* fontMap { nullptr };
    };

    SharedTextFonts& sharedTextFonts()
    {
        static auto* fonts = new SharedTextFonts;
        return *fonts;
    }

    // Whether the document may lay text out: a <text> element, with or without a namespace prefix, or bytes
    // librsvg unzips first.
    bool mayHaveText(std::string_view svg)
    {
        return svg.starts_with("\x1f\x8b") || svg.find("<text") != std::string_view::npos
            || svg.find(":text") != std::string_view::npos;
    }

    // Holds the shared font map as the thread's default while a document with text draws.
    class TextFontsScope {
    public:
        explicit TextFontsScope(bool hasText)
        {
            if (!hasText)
                return;
            auto& fonts = sharedTextFonts();
            m_lock = std::unique_lock(fonts.mutex);
            if (!fonts.fontMap)
                fonts.fontMap = pango_cairo_font_map_new();
            pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(fonts.fontMap));
        }
        ~TextFontsScope()
        {
            // Not left as the thread's default: nothing may use it outside the lock.
            if (m_lock)
                pango_cairo_font_map_set_default(nullptr);
        }
        TextFontsScope(const TextFontsScope&) = delete;
        TextFontsScope& operator=(const TextFontsScope&) = delete;

    private:
        std::unique_lock<std::mutex> m_lock;
    };

} // namespace

void svgFontsChanged()
{
    auto& fonts = sharedTextFonts();
    std::lock_guard lock(fonts.mutex);
    if (fonts.fontMap)
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fonts.fontMap));
}

base::Expected<Ref<Image>> renderSvg(std::span<const uint8_t> bytes, Size targetSize, int64_t pixelLimit)
{
    if (pixelLimit < 1)
        return base::makeError(base::ErrorCode::InvalidArgument, "SVG pixel limit must be positive");
    if (!std::isfinite(targetSize.width) || !std::isfinite(targetSize.height))
        return base::makeError(
            base::ErrorCode::InvalidArgument, "SVG target size " + targetSize.toString() + " is not finite");
    if (bytes.empty())
        return base::makeError(base::ErrorCode::Parse, "no SVG data");
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto refused = detail::refuseEntityDeclarations(text); !refused.hasValue())
        return base::makeError(refused.error().code, "SVG refused: " + refused.error().message);
    // librsvg draws every <use> afresh, so a few kilobytes can keep it busy for seconds; count before it starts.
    if (auto expansion = detail::checkSvgExpansion(text); !expansion.hasValue())
        return base::makeError(expansion.error().code, "SVG refused: " + expansion.error().message);

    GError* rawError = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(rsvg_handle_new_from_data(bytes.data(), bytes.size(), &rawError));
    std::unique_ptr<GError, ErrorDeleter> error(rawError);
    if (!handle)
        return base::makeError(base::ErrorCode::Parse, "SVG does not parse: " + messageOf(error.get()));
    rsvg_handle_set_dpi(handle.get(), 96);

    double width = std::max(0.0, targetSize.width);
    double height = std::max(0.0, targetSize.height);
    if (width == 0 || height == 0) {
        std::optional<Size> natural = naturalSizeOf(handle.get());
        if (!natural)
            return base::makeError(base::ErrorCode::Parse, "SVG has no size of its own");
        if (width > 0) {
            height = width * natural->height / natural->width;
        } else if (height > 0) {
            width = height * natural->width / natural->height;
        } else {
            width = natural->width;
            height = natural->height;
        }
    }

    // Round up, as a partly covered pixel still shows; the slack absorbs floating-point noise.
    double pixelWidth = std::max(1.0, std::ceil(width - 1e-6));
    double pixelHeight = std::max(1.0, std::ceil(height - 1e-6));
    double shrink = std::min({ 1.0, std::sqrt(static_cast<double>(pixelLimit) / (pixelWidth * pixelHeight)),
        kMaxImageDimension / pixelWidth, kMaxImageDimension / pixelHeight });
    if (shrink < 1) {
        pixelWidth = std::max(1.0, std::floor(pixelWidth * shrink));
        pixelHeight = std::max(1.0, std::floor(pixelHeight * shrink));
    }
    IntSize size { static_cast<int>(pixelWidth), static_cast<int>(pixelHeight) };
    RETURN_IF_ERROR(Image::checkSize(size));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::TooLarge, "no memory for an SVG image of " + size.toString());
    }
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport { 0, 0, pixelWidth, pixelHeight };
    GError* renderError = nullptr;
    bool rendered = false;
    {
        TextFontsScope textFonts(mayHaveText(text));
        rendered = rsvg_handle_render_document(handle.get(), cr, &viewport, &renderError);
    }
    std::unique_ptr<GError, ErrorDeleter> renderErrorHolder(renderError);
    cairo_destroy(cr);
    if (!rendered) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::Decode, "SVG does not render: " + messageOf(renderError));
    }
    cairo_surface_flush(surface);
    return Image::adoptSurface(surface);
}

} // namespace gfx

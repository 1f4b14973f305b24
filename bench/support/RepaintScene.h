#pragma once

// A screen written as a scene the plain cairo peer (bench/peers/cairo-repaint-floor.c) draws again each frame.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerState.h"

namespace benchsupport {

namespace detail {

    class SceneWriter {
    public:
        SceneWriter(std::ofstream& out, std::filesystem::path folder, double scale, double time)
            : m_out(out)
            , m_folder(std::move(folder))
            , m_scale(scale)
            , m_time(time)
        {
        }

        void write(ui::Layer& layer, double parentOpacity)
        {
            ui::LayerState state = layer.presentationAt(m_time);
            double opacity = parentOpacity * state.opacity;
            if (state.hidden || opacity <= 0)
                return;
            gfx::AffineTransform toWindow = layer.transformToRoot();
            gfx::Rect bounds = state.bounds;
            std::string where = matrix(toWindow) + rect(bounds) + number(state.cornerRadius);
            if (state.backgroundColor && state.backgroundColor->alpha > 0) {
                const gfx::Color& color = *state.backgroundColor;
                m_out << "fill " << where << number(color.red) << number(color.green) << number(color.blue)
                      << number(color.alpha * opacity) << "\n";
            }
            writeOwnPicture(layer, state, toWindow, opacity);
            if (state.masksToBounds)
                m_out << "save\nclip " << where << "\n";
            for (const auto& sublayer : layer.sublayers())
                write(*sublayer, opacity);
            if (state.masksToBounds)
                m_out << "restore\n";
        }

    private:
        // The layer's contents and own drawing, without its background and sublayers, at its size on screen.
        void writeOwnPicture(
            ui::Layer& layer, const ui::LayerState& state, const gfx::AffineTransform& toWindow, double opacity)
        {
            gfx::Rect extent = layer.contentExtent(state);
            double onScreen = std::sqrt(std::abs(toWindow.determinant())) * m_scale;
            int width = int(std::ceil(extent.size.width * onScreen));
            int height = int(std::ceil(extent.size.height * onScreen));
            if (width <= 0 || height <= 0 || onScreen <= 0)
                return;
            auto bitmap = gfx::BitmapContext::createWithPixels({ width, height });
            if (!bitmap.hasValue())
                return;
            auto& context = bitmap.value()->context();
            context.scale(onScreen, onScreen);
            context.translate(-extent.origin.x, -extent.origin.y);
            ui::LayerState own = state;
            own.backgroundColor.reset();
            layer.drawContent(context, own, gfx::ResampledCopiesAllowed::No);
            if (isBlank(*bitmap.value(), width, height))
                return;
            std::string name = "layer-" + std::to_string(m_pictures++) + ".png";
            auto png = gfx::encodePng(*bitmap.value()->makeImage());
            if (!png.hasValue())
                return;
            std::ofstream(m_folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));
            // Placed at its pixel size, so that where the layer sits on whole pixels cairo copies it unscaled.
            gfx::Rect placed { extent.origin.x, extent.origin.y, width / onScreen, height / onScreen };
            m_out << "image " << matrix(toWindow) << rect(placed) << number(opacity) << name << "\n";
        }

        static bool isBlank(gfx::BitmapContext& bitmap, int width, int height)
        {
            // A few points are enough to skip containers that draw nothing; a picture missed here would make the
            // floor cheaper, never dearer.
            for (int y = 0; y < height; y += std::max(1, height / 16)) {
                for (int x = 0; x < width; x += std::max(1, width / 16)) {
                    if (bitmap.readPixel(x, y).a != 0)
                        return false;
                }
            }
            return true;
        }

        static std::string number(double value)
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%.6g ", value);
            return text;
        }
        static std::string matrix(const gfx::AffineTransform& t)
        {
            return number(t.a) + number(t.b) + number(t.c) + number(t.d) + number(t.tx) + number(t.ty);
        }
        static std::string rect(const gfx::Rect& r)
        {
            return number(r.origin.x) + number(r.origin.y) + number(r.size.width) + number(r.size.height);
        }

        std::ofstream& m_out;
        std::filesystem::path m_folder;
        double m_scale;
        double m_time;
        int m_pictures { 0 };
    };

} // namespace detail

// Writes what a whole-window repaint of the tree under `root` draws, for the plain cairo peer
// (bench/peers/cairo-repaint-floor.c) to draw the same picture: "scene.txt" in `folder`, one operation a line
// in drawing order, and a PNG for every layer that shows something of its own (its contents or its own
// drawing, text included), made once at its size on screen. Fills (background colours with their corners)
// and clips stay fills and clips. Coordinates are the window's points; each line carries the layer's
// transform to the window.
//
//   size WIDTH HEIGHT SCALE
//   save | restore
//   clip A B C D TX TY X Y W H RADIUS
//   fill A B C D TX TY X Y W H RADIUS R G B ALPHA
//   image A B C D TX TY X Y W H ALPHA FILE
inline bool writeRepaintScene(
    ui::Layer& root, gfx::Size windowSize, double scale, double time, const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / "scene.txt");
    if (error || !out)
        return false;
    out << "size " << windowSize.width << " " << windowSize.height << " " << scale << "\n";
    detail::SceneWriter(out, folder, scale, time).write(root, 1);
    return bool(out);
}

} // namespace benchsupport

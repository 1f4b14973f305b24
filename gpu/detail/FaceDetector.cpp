/*
 * Finds faces by passing a picture's raw pixels to a C function in a separately loaded module. The
 * module's function table is set up once and shared by the availability check and the search. The
 * search redraws the picture upright, lets the module fill a fixed array of rectangles and unpacks
 * them into a vector.
 */
#include "gpu/detail/FaceDetector.h"

#include <array>
#include <cairo.h>
#include <filesystem>
#include <string>

#include "cutout/model/SubjectModelModule.h"
#include "platform/base/SharedLibraries.h"
#include "platform/gfx/Image.h"

namespace gpu::detail {

namespace {

    constexpr const char* kCameraFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
    constexpr int kMaxCameraFaces = 16;

    const base::LoadedFunctions& faceModule()
    {
        // The path is static because the library list below keeps a pointer into its characters.
        // If the program's own link can not be read, the current directory is used instead.
        static const std::string path = [] {
            std::error_code error;
            auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
            return ((error ? std::filesystem::current_path() : executable.parent_path()) / "libvantor_subject.so")
                .string();
        }();
        static const char* const libraries[] = { path.c_str() };
        static const char* const names[] = { "vantor_subject_find_faces" };
        // Allocated once and never deleted, so the table stays usable while other statics are
        // destroyed at exit.
        static const auto* functions = new base::LoadedFunctions(libraries, names, "the face search module");
        return *functions;
    }

} // namespace

bool FaceDetector::isAvailable()
{
    std::error_code error;
    // The overload with an error code reports a failed file lookup as false instead of throwing.
    return faceModule().load().hasValue() && std::filesystem::is_regular_file(kCameraFaceCascade, error);
}

base::Expected<std::vector<gfx::IntRect>> FaceDetector::faces(const gfx::Image& picture)
{
    // The module must be loaded before its function is fetched below.
    RETURN_IF_ERROR(faceModule().load());
    auto upright = picture.redrawnUpright();
    gfx::IntSize size = upright->pixelSize();
    auto held = upright->heldSurface();
    if (!held || size.isEmpty())
        return base::makeError(base::ErrorCode::InvalidArgument, "the picture has no pixels");
    // Cairo requires a flush before a surface's memory is read directly, so that pending drawing
    // has reached it.
    cairo_surface_flush(held.get());
    const uint8_t* pixels = cairo_image_surface_get_data(held.get());
    auto stride = size_t(cairo_image_surface_get_stride(held.get()));
    // Four numbers per face: 16 faces fill 64 entries.
    std::array<int, kMaxCameraFaces * 4> rects {};
    std::array<char, 512> error {};
    auto* find = reinterpret_cast<decltype(&vantor_subject_find_faces)>(faceModule().function(size_t(0)));
    int count = find(kCameraFaceCascade, pixels, size.width, size.height, stride, rects.data(), kMaxCameraFaces,
        error.data(), error.size());
    // A negative count means the search failed, with the reason in the error text; 0 is a valid
    // result and gives an empty vector.
    if (count < 0)
        return base::makeError(base::ErrorCode::Unsupported, std::string("no face search: ") + error.data());
    std::vector<gfx::IntRect> found;
    // Face 2, for example, is read from entries 8 to 11.
    for (int i = 0; i < count; ++i)
        found.push_back({ rects[i * 4], rects[i * 4 + 1], rects[i * 4 + 2], rects[i * 4 + 3] });
    return found;
}

} // namespace gpu::detail

#pragma once

// Forward declarations for platform/gfx, so public headers elsewhere need not pull in the drawing stack.

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace gfx {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct IntPoint;
struct IntSize;
struct IntRect;
struct AffineTransform;
struct Transform3D;
struct Color;
struct StrokeStyle;
struct Shadow;
struct Pixel;

class Path;
class Image;
class Gradient;
class GraphicsContext;
class GraphicsStateSaver;
class BitmapContext;
class GifReader;
class GifWriter;
class SvgDocument;
struct SvgLayer;
struct SvgNode;

enum class BlendMode;
enum class FillRule;
enum class LineCap;
enum class LineJoin;
enum class InterpolationQuality;
enum class ImageOrientation;
enum class ImageFormat;
enum class AlphaFormat;

} // namespace gfx

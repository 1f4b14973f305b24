#pragma once

// Forward declarations for platform/av, so public headers elsewhere need not pull in the media stack.

namespace av {

struct AudioBuffer;
struct AssetTrack;
struct AudioSettings;
struct Time;
struct TimeRange;
struct VideoComposition;
struct VideoCompositionInstruction;
struct VideoSettings;

class Asset;
class AssetReader;
class AssetWriter;
class AssetWriterInput;
class Composition;
class CompositionTrack;
class ExportSession;
class ImageGenerator;
class Player;
class PlayerItem;
class PlayerLooper;
class VideoCompositionLayerInstruction;
class VideoFrame;

enum class MediaType;
enum class VideoPixelFormat;

} // namespace av

/*
 * Declares the types by name alone, so headers can refer to them through pointers, references and
 * Refs without including one another. Code that creates one or reads its members needs the
 * defining header; the enum's definition must keep int underneath.
 */
#pragma once

#include "platform/gfx/Forward.h"
#include "platform/metal/Forward.h"

namespace gpu {
struct AudioSampleBuffer;
struct MediaTime;
enum class CaptureDevicePosition;
} // namespace gpu

class LMGpuAudioConsumer;
class LMGpuBaseFilter;
class LMGpuBaseFilterGroup;
class LMGpuCamera;
class LMGpuDefaultTexture;
class LMGpuDevice;
class LMGpuImageConsumer;
class LMGpuImageSource;
class LMGpuIntermediateTextures;
class LMGpuMultipleImageSource;
class LMGpuStaticImageSource;
class LMGpuTexture;
class LMGpuUISource;
class LMGpuVideoSource;
class LMGpuVideoWriter;
class LMGpuView;
class LMGpuScreenView;
class LMGpuTransformFilter;
class UIViewSnapshotSource;
struct LMGpuColor;
struct LMGpuFilterCompletionInfo;
struct LMGpuIntSize;
struct LMGpuPosition;
struct LMGpuRect;
struct LMGpuSize;
struct LMGpuVideoTextureItem;
struct LMGpuWeakImageSource;

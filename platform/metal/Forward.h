/*
 * Names the module's types so that headers can refer to them without including their definitions;
 * code that needs a complete type includes its header.
 */
#pragma once

namespace metal {

class BoxBlur;
class Buffer;
class CaptureManager;
class CommandBuffer;
class CommandQueue;
class ComputeCommandEncoder;
class ComputePipelineState;
class Device;
class Drawable;
class FaultInjector;
class Function;
class GaussianBlur;
class KernelArgs;
class Library;
class RenderCommandEncoder;
class RenderPipelineState;
class Texture;
class TextureLoader;
struct DispatchRecord;
struct GridRegion;
struct GridSize;
struct KernelInfo;
struct Region;
struct RenderPassDescriptor;
struct RenderPipelineDescriptor;
struct TextureDescriptor;
// Declared this way, an enum has int as its underlying type, and its definition must agree.
enum class CommandBufferStatus;
enum class FunctionType;
enum class PixelFormat;

} // namespace metal

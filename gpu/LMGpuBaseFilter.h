#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/LMGpuFilterCompletionInfo.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuImageSource.h"
#include "gpu/LMGpuWeakImageSource.h"
#include "gpu/detail/ConsumerList.h"
#include "platform/base/Ref.h"
#include "platform/metal/PixelFormat.h"

// The node of every GPU filter chain: a consumer with one input slot per attached source and a source that
// hands its output texture to its consumers. A pass runs when every live slot holds a texture delivered
// since the last pass; it dispatches the filter's kernel (or its image kernel) over one output texture that
// is reused while the output size stays the same, then empties the slots and sends the output on, on the
// calling thread. Subclasses bind a kernel by name and write its parameters.
//
// Held in Ref<>s: consumers strongly, sources weakly through the slots. Any thread may deliver textures;
// the filter's own lock guards its chain fields and is never held while another node is called.
class LMGpuBaseFilter : public gpu::detail::ListedSource, public LMGpuImageConsumer {
public:
    struct Size {
        std::int64_t width { 0 };
        std::int64_t height { 0 };
        friend bool operator==(const Size&, const Size&) = default;
    };

    ~LMGpuBaseFilter() override;

    virtual std::vector<LMGpuWeakImageSource> sources() const;
    // Which slot's sample time the output carries; negative means the first slot that has one.
    std::int64_t sourceSampleTimeIndex() const;
    void setSourceSampleTimeIndex(std::int64_t);
    const std::string& name() const { return m_name; }
    virtual Ref<metal::Texture> outputTexture() const;
    // When set, a pass waits for the GPU before it sends its output on.
    virtual bool runSynchronously() const;
    virtual void setRunSynchronously(bool);
    bool useMPSKernel() const { return m_useMPSKernel; }
    const Ref<metal::ComputePipelineState>& computePipeline() const { return m_computePipeline; }
    metal::GridSize threadgroupSize() const { return m_threadgroupSize; }
    std::optional<metal::GridSize> threadgroupCount() const;

    // Handlers run once per committed pass, when the GPU has finished, with the output or the failure.
    // They may call back into the filter. Returns the key that removes the handler.
    virtual std::string addCompletedHandler(LMGpuFilterCompletion);
    virtual void removeCompletedHandler(const std::string& key);
    virtual void removeAllCompletedHandlers();

    // One-shot runs: attach a still-image source per picture, run synchronously (the flag stays set), detach
    // the sources again and return the output. Empty lists run nothing and return the current output.
    Ref<gfx::Image> filteredImage(const std::vector<Ref<gfx::Image>>& images);
    Ref<metal::Texture> filteredTexture(const std::vector<Ref<metal::Texture>>& textures);

    // A step in the middle of a long chain: its passes write one of the chain's shared working textures instead
    // of one of its own, and it lets go of its output once its consumers have dealt with it (outputTexture() is
    // then null). Null gives the filter its own output texture again.
    virtual void setIntermediateTextures(Ref<LMGpuIntermediateTextures>);

    void addSource(const Ref<LMGpuImageSource>& source) override;
    void removeSource(const LMGpuImageSource& source) override;
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;

    // The output size for a first input of width x height; the base keeps the input's size.
    virtual Size outputTextureSize(std::int64_t width, std::int64_t height) const;
    // Filters made with useMPSKernel encode their image kernel here, from the first slot's texture into
    // the output texture.
    virtual void encodeMPSKernel(metal::CommandBuffer& commandBuffer);
    // Writes the kernel's parameters at buffer indices 0, 1, 2, ... while a pass encodes.
    virtual void updateParameters(metal::ComputeCommandEncoder& encoder);

    LMGpuBaseFilter(const LMGpuBaseFilter&) = delete;
    LMGpuBaseFilter& operator=(const LMGpuBaseFilter&) = delete;

protected:
    // Binds kernelFunctionName of the app's shader library unless useMPSKernel; a kernel that cannot be had
    // leaves the filter without a pipeline, and its passes then end without output.
    LMGpuBaseFilter(std::string kernelFunctionName, bool useMPSKernel, bool useMainBundleKernel);

    // While a pass encodes an image kernel: the first input it reads and the output it writes. The pass holds
    // the lock, so these are read without it.
    const Ref<metal::Texture>& firstInputTexture() const { return m_encodingInput; }
    const Ref<metal::Texture>& outputTextureInPass() const { return _outputTexture; }
    // Hands texture to every consumer with this filter as sender, outside the lock (forwarding filters).
    void forwardTexture(const LMGpuTexture& texture);
    // Writes `values` at buffer indices 0, 1, 2, ... in the order given, for updateParameters.
    template<typename... Values>
    static void setParameters(metal::ComputeCommandEncoder& encoder, const Values&... values)
    {
        std::size_t index = 0;
        (setParameter(encoder, &values, sizeof(values), index++), ...);
    }
    static void setParameter(
        metal::ComputeCommandEncoder& encoder, const void* bytes, std::size_t length, std::size_t index);

private:
    // The one-shot run of filteredImage and filteredTexture, for pictures or textures.
    template<typename Input> Ref<metal::Texture> filterOnce(const std::vector<Ref<Input>>& inputs);

    struct PendingCompletions;

    std::vector<LMGpuWeakImageSource> _sources;
    std::int64_t _sourceSampleTimeIndex { -1 };
    std::string m_name;
    Ref<metal::Texture> _outputTexture;
    Ref<LMGpuIntermediateTextures> m_intermediates;
    metal::GridSize m_threadgroupSize { 16, 16, 1 };
    std::optional<metal::GridSize> m_threadgroupCount;
    bool _runSynchronously { false };
    bool m_useMPSKernel { false };
    Ref<metal::ComputePipelineState> m_computePipeline;
    std::vector<_LMGpuFilterCompletionItem> completions;

    Ref<metal::Texture> m_encodingInput;
};

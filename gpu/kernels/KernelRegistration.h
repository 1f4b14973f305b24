#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gpu/kernels/Chunk.h"
#include "gpu/kernels/InputReader.h"
#include "gpu/kernels/KernelSupport.h"
#include "platform/metal/Library.h"

namespace gpu::kernels {

// The registration line of each kernel family file.
void registerToneKernels(metal::Library&);
void registerColorKernels(metal::Library&);
void registerGeometryKernels(metal::Library&);
void registerStyliseKernels(metal::Library&);
void registerDistortionKernels(metal::Library&);
void registerMultiPassKernels(metal::Library&);
void registerBlendKernels(metal::Library&);
void registerRenderFunctions(metal::Library&);

// A one-input colour kernel from a shader: a type constructed from the kernel's arguments (reading its
// parameters once per band) whose call operator maps a straight colour at (x, y) to a new straight colour.
template<typename Shader> void pointwiseReference(const KernelArgs& args, GridRegion region)
{
    Shader shader(args);
    runPointwiseReference(args, region, shader);
}

template<typename Shader> VANTOR_KERNEL_CLONES void pointwiseChunked(const KernelArgs& args, GridRegion region)
{
    Shader shader(args);
    runPointwiseChunked(args, region, shader);
}

// The parameters of a kernel function, read once per band from buffers 0, 1, ... in the order it takes them.
template<typename... Values> struct FunctionParameters {
    std::tuple<Values...> values;
    explicit FunctionParameters(const KernelArgs& args)
        : values(read(args, std::index_sequence_for<Values...> {}))
    {
    }

private:
    template<size_t... Index> static std::tuple<Values...> read(const KernelArgs& args, std::index_sequence<Index...>)
    {
        return { args.value<Values>(Index)... };
    }
};

// A shader made of a function of the colour and the kernel's parameters. PerChannel says the function maps each
// component on its own and keeps alpha (see PerChannelShade).
template<auto Shade, bool PerChannel = false, typename = decltype(Shade)> struct FunctionShader;

template<auto Shade, bool PerChannel, typename... Values>
struct FunctionShader<Shade, PerChannel, Rgba (*)(Rgba, Values...)> : FunctionParameters<Values...> {
    static constexpr bool kPerChannel = PerChannel;
    using FunctionParameters<Values...>::FunctionParameters;
    Rgba operator()(Rgba c, uint32_t, uint32_t) const
    {
        return std::apply([c](const Values&... parameters) { return Shade(c, parameters...); }, this->values);
    }
};

// A combiner made of a function of the inputs' colours and the kernel's parameters.
template<auto Combine, typename = decltype(Combine)> struct FunctionCombiner;

template<auto Combine, typename... Values>
struct FunctionCombiner<Combine, Rgba (*)(const Rgba*, Values...)> : FunctionParameters<Values...> {
    using FunctionParameters<Values...>::FunctionParameters;
    Rgba operator()(const Rgba* inputs, uint32_t, uint32_t) const
    {
        return std::apply(
            [inputs](const Values&... parameters) { return Combine(inputs, parameters...); }, this->values);
    }
};

// `inputs` lists the textures the kernel reads: texture 1, plus any the shader reads itself.
template<typename Shader>
metal::KernelInfo pointwiseKernel(std::string name, std::vector<size_t> bufferSizes, std::vector<size_t> inputs = { 1 })
{
    return { std::move(name), metal::FunctionType::Kernel, std::move(inputs), std::move(bufferSizes),
        &pointwiseReference<Shader>, &pointwiseChunked<Shader> };
}

// A kernel of N inputs (textures 1..N) from a combiner: constructed from the arguments, called with the N
// straight colours at (x, y).
template<size_t N, typename Combiner> void combineReference(const KernelArgs& args, GridRegion region)
{
    Combiner combiner(args);
    runCombineReference<N>(args, region, combiner);
}

template<size_t N, typename Combiner>
VANTOR_KERNEL_CLONES void combineChunked(const KernelArgs& args, GridRegion region)
{
    Combiner combiner(args);
    runCombineChunked<N>(args, region, combiner);
}

template<size_t N, typename Combiner> metal::KernelInfo combineKernel(std::string name, std::vector<size_t> bufferSizes)
{
    std::vector<size_t> inputs;
    for (size_t i = 1; i <= N; ++i)
        inputs.push_back(i);
    return { std::move(name), metal::FunctionType::Kernel, std::move(inputs), std::move(bufferSizes),
        &combineReference<N, Combiner>, &combineChunked<N, Combiner> };
}

// A kernel written once, as a row loop with its own sampling.
inline metal::KernelInfo plainKernel(std::string name, std::vector<size_t> inputs, std::vector<size_t> bufferSizes,
    metal::KernelFunction reference, metal::KernelFunction optimised = nullptr)
{
    return { std::move(name), metal::FunctionType::Kernel, std::move(inputs), std::move(bufferSizes), reference,
        optimised };
}

} // namespace gpu::kernels

/*
 * Holds copies of a vertex and a fragment KernelInfo with the target's pixel format, and gives
 * draws read-only access to them.
 */
#pragma once

#include <string>

#include "platform/metal/Function.h"
#include "platform/metal/RenderPipelineDescriptor.h"

namespace metal {

// A vertex + fragment function pair ready to draw. Immutable; shared freely.
class RenderPipelineState {
public:
    // Both functions must be non-null, as they are dereferenced here. Their records are copied, so
    // the state needs neither Function object afterwards.
    explicit RenderPipelineState(const RenderPipelineDescriptor& descriptor)
        : m_label(descriptor.label)
        , m_vertex(descriptor.vertexFunction->info())
        , m_fragment(descriptor.fragmentFunction->info())
        , m_colorPixelFormat(descriptor.colorPixelFormat)
    {
    }

    const std::string& label() const { return m_label; }
    const KernelInfo& vertexFunction() const { return m_vertex; }
    const KernelInfo& fragmentFunction() const { return m_fragment; }
    PixelFormat colorPixelFormat() const { return m_colorPixelFormat; }

private:
    std::string m_label;
    KernelInfo m_vertex;
    KernelInfo m_fragment;
    PixelFormat m_colorPixelFormat;
};

} // namespace metal

#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <utility>

#include "gpu/LMGpuBaseFilter.h"

// A filter whose kernel reads its parameters as they are kept: Values in the order given, at buffer indices 0, 1,
// 2, ... Subclasses name them with accessors over parameter<I>() and setParameter<I>().
template<typename... Values> class LMGpuParameterFilter : public LMGpuBaseFilter {
public:
    void updateParameters(metal::ComputeCommandEncoder& encoder) override
    {
        std::apply([&encoder](const Values&... values) { setParameters(encoder, values...); }, m_values);
    }

protected:
    LMGpuParameterFilter(std::string kernelFunctionName, Values... values)
        : LMGpuBaseFilter(std::move(kernelFunctionName), false, false)
        , m_values(std::move(values)...)
    {
    }

    template<std::size_t I> const auto& parameter() const { return std::get<I>(m_values); }
    template<std::size_t I, typename Value> void setParameter(Value&& value)
    {
        std::get<I>(m_values) = std::forward<Value>(value);
    }

private:
    std::tuple<Values...> m_values;
};

#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/metal/Forward.h"
#include "platform/metal/PixelFormat.h"

namespace metal {

// One compute dispatch as it was committed: what a test inspects to check that a filter bound the kernel,
// textures and parameter bytes it should.
struct DispatchRecord {
    struct TextureBinding {
        const Texture* texture { nullptr };
        size_t width { 0 };
        size_t height { 0 };
    };
    std::string commandBufferLabel;
    std::string encoderLabel;
    std::string functionName;
    std::map<size_t, TextureBinding> textures;
    std::map<size_t, std::vector<uint8_t>> buffers;
    GridSize threadgroups;
    GridSize threadsPerThreadgroup;
};

// Records every committed dispatch between begin and end, like a GPU frame capture. Thread-safe.
class CaptureManager {
public:
    void beginCapture();
    // Stops recording and returns what was recorded, in commit order.
    std::vector<DispatchRecord> endCapture();
    bool isCapturing() const;

    void record(DispatchRecord);

private:
    mutable std::mutex m_mutex;
    bool m_capturing { false };
    std::vector<DispatchRecord> m_records;
};

} // namespace metal

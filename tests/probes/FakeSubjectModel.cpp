// Stands in for vantor-subject-model and misbehaves as a model may make it: it speaks the same protocol on the
// same socket, reads every model as fine, and then, on the first photo:
//   hang-reading  never answers the model's read
//   hang          never answers
//   allocate      allocates and fills memory until an allocation fails (or 512 MB, past which it hangs)
//   flood         answers a mask, then sends bytes that are no reply for as long as it can
// Usage: fake_subject_model MODE (started by the app's code, never by hand)

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "cutout/model/SubjectModelModule.h"
#include "cutout/model/SubjectModelProtocol.h"

namespace {

[[noreturn]] void hang()
{
    for (;;)
        ::pause();
}

bool replyDone(const void* answer, size_t size)
{
    SubjectModelReply header { 0, 0 };
    return sendWhole(kSubjectModelSocket, &header, sizeof header) && sendWhole(kSubjectModelSocket, answer, size);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string mode = argv[1];
    for (;;) {
        SubjectModelRequest request {};
        if (!receiveWhole(kSubjectModelSocket, &request, sizeof request) || request.payloadSize > (uint64_t(1) << 30))
            return 0;
        std::vector<uint8_t> payload(size_t(request.payloadSize));
        if (!receiveWhole(kSubjectModelSocket, payload.data(), payload.size()))
            return 0;
        if (request.kind == SubjectModelRequestKind::Read) {
            if (mode == "hang-reading")
                hang();
            if (!replyDone(nullptr, 0))
                return 0;
            continue;
        }
        if (mode == "hang")
            hang();
        if (mode == "allocate") {
            // Bounded even where nothing holds it back, so that a run without the limit cannot take the machine.
            constexpr size_t kBlock = size_t(8) << 20;
            std::vector<std::unique_ptr<char[]>> blocks;
            for (size_t total = 0; total < (size_t(512) << 20); total += kBlock) {
                blocks.emplace_back(new char[kBlock]);
                std::memset(blocks.back().get(), 1, kBlock);
            }
            hang();
        }
        if (mode == "flood") {
            std::vector<uint8_t> mask(size_t(kVantorSubjectMaskSide) * kVantorSubjectMaskSide, 255);
            if (!replyDone(mask.data(), mask.size()))
                return 0;
            // Read as a reply's header, these bytes claim an error text longer than any.
            std::vector<uint8_t> more(64 * 1024, 0xff);
            while (sendWhole(kSubjectModelSocket, more.data(), more.size())) { }
            return 0;
        }
        return 3;
    }
}

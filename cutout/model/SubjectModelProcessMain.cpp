// vantor-subject-model: reads and runs a subject model the build does not know, for the app that started it, so
// that a model crafted to break the inference library ends this process and not the app with the user's work.
// It serves requests on its socket (cutout/model/SubjectModelProtocol.h) until the app closes it.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cutout/model/SubjectModelModule.h"
#include "cutout/model/SubjectModelProtocol.h"

namespace {

constexpr size_t kMaskBytes = size_t(kVantorSubjectMaskSide) * kVantorSubjectMaskSide;

bool receiveAll(void* data, size_t size)
{
    return receiveWhole(kSubjectModelSocket, data, size);
}

bool sendAll(const void* data, size_t size)
{
    return sendWhole(kSubjectModelSocket, data, size);
}

bool reply(int status, const char* error, const std::vector<uint8_t>* mask = nullptr)
{
    SubjectModelReply header { status, uint32_t(std::min(std::strlen(error), size_t(kSubjectModelMaximumError))) };
    return sendAll(&header, sizeof header) && sendAll(error, header.errorSize)
        && (!mask || sendAll(mask->data(), mask->size()));
}

// A request no app of this build sends.
bool isMalformed(const SubjectModelRequest& request)
{
    switch (request.kind) {
    case SubjectModelRequestKind::Read:
        return request.payloadSize > kSubjectModelMaximumBytes;
    case SubjectModelRequestKind::Mask:
        return request.width <= 0 || request.height <= 0
            || request.payloadSize != uint64_t(request.width) * uint64_t(request.height) * 4;
    }
    return true;
}

} // namespace

int main(int argc, char**)
{
    if (argc != 1 || ::fcntl(kSubjectModelSocket, F_GETFD) < 0) {
        std::fprintf(stderr, "vantor-subject-model: runs the cut-out model for the app, which starts it\n");
        return 2;
    }
    // Nothing of the app's but the socket is needed here.
    ::close_range(kSubjectModelSocket + 1, ~0U, 0);
    // A model that makes the library take all memory ends this process first, not the app.
    if (FILE* score = std::fopen("/proc/self/oom_score_adj", "w")) {
        std::fputs("1000", score);
        std::fclose(score);
    }
    VantorSubjectModel* model = nullptr;
    std::vector<uint8_t> payload;
    char error[kSubjectModelMaximumError + 1] = {};
    for (;;) {
        SubjectModelRequest request {};
        // The app closes the socket when it is done with the model, or ends.
        if (!receiveAll(&request, sizeof request))
            break;
        if (isMalformed(request))
            break;
        payload.resize(size_t(request.payloadSize));
        if (!receiveAll(payload.data(), payload.size()))
            break;
        error[0] = '\0';
        bool sent = false;
        if (request.kind == SubjectModelRequestKind::Read) {
            vantor_subject_model_close(model);
            model = vantor_subject_model_read(payload.data(), payload.size(), request.threads, error, sizeof error);
            sent = reply(model ? 0 : -1, error);
        } else if (!model) {
            sent = reply(-1, "no model was read");
        } else {
            std::vector<uint8_t> mask(kMaskBytes);
            int status = vantor_subject_model_mask(model, payload.data(), request.width, request.height,
                size_t(request.width) * 4, mask.data(), error, sizeof error);
            sent = reply(status, error, status == 0 ? &mask : nullptr);
        }
        // The model's bytes or the photo are not kept while the process waits.
        std::vector<uint8_t>().swap(payload);
        if (!sent)
            break;
    }
    vantor_subject_model_close(model);
    return 0;
}

#include "cutout/model/SubjectModelModule.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

struct VantorSubjectModel {
    cv::dnn::Net net;
    // Kept between lifts: the input is 12 MB of floats.
    cv::Mat input;
};

namespace {

constexpr int kSide = kVantorSubjectMaskSide;
// The model's input scaling: (value - 128) / 256.
constexpr float kMean = 128;
constexpr float kScale = 1.0f / 256;
// Faces are looked for on a copy this long at most: enough for faces that fill a tenth of the photo.
constexpr int kFaceSearchSide = 1024;
// Where each colour sits in a pixel's four bytes in memory.
constexpr int kBlue = 0, kGreen = 1, kRed = 2;

void setError(char* error, size_t errorSize, const std::string& text)
{
    if (error && errorSize)
        std::snprintf(error, errorSize, "%s", text.c_str());
}

cv::Mat wrap(const uint8_t* pixels, int width, int height, size_t stride)
{
    return cv::Mat(height, width, CV_8UC4, const_cast<uint8_t*>(pixels), stride);
}

// The network's weights and the blobs its pass writes are hundreds of MB of fresh memory. Matrices from this size
// on are mapped on their own and ask for huge pages: they fault in a few hundred times instead of some hundred
// thousand. On a virtual machine, where a fault costs far more than the zeroing it does, those faults were most of
// what the network's first pass costs over a later one, and a fifth of its build (the rest of the build's faults
// are the model's parsed copies, which OpenCV makes with plain allocations).
constexpr size_t kHugePageBytes = size_t(2) << 20;

class HugePageAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
        cv::UMatUsageFlags) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= size_t(sizes[i]);
        }
        auto* data = static_cast<uchar*>(data0);
        if (!data)
            data = mapped(total) ? map(total) : static_cast<uchar*>(cv::fastMalloc(total));
        auto* held = new cv::UMatData(this);
        held->data = held->origdata = data;
        held->size = total;
        if (data0)
            held->flags |= cv::UMatData::USER_ALLOCATED;
        return held;
    }

    bool allocate(cv::UMatData* held, cv::AccessFlag, cv::UMatUsageFlags) const override { return held; }

    void deallocate(cv::UMatData* held) const override
    {
        if (!held)
            return;
        CV_Assert(held->urefcount == 0 && held->refcount == 0);
        if (!(held->flags & cv::UMatData::USER_ALLOCATED)) {
            if (mapped(held->size))
                munmap(held->origdata, held->size);
            else
                cv::fastFree(held->origdata);
        }
        delete held;
    }

private:
    static bool mapped(size_t bytes) { return bytes >= kHugePageBytes; }

    static uchar* map(size_t bytes)
    {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        // Only advice: without huge pages the memory works the same.
        madvise(memory, bytes, MADV_HUGEPAGE);
        return static_cast<uchar*>(memory);
    }
};

// OpenCV serves only this module in the process, so its matrices may all come from here.
void useHugePages()
{
    // Never destroyed: matrices may go away during exit.
    static const bool installed = [] {
        cv::Mat::setDefaultAllocator(new HugePageAllocator);
        return true;
    }();
    (void)installed;
}

} // namespace

VantorSubjectModel* vantor_subject_model_read(
    const void* bytes, size_t size, int threads, char* error, size_t errorSize)
{
    try {
        useHugePages();
        cv::setNumThreads(std::max(1, threads));
        auto model = std::make_unique<VantorSubjectModel>();
        model->net = cv::dnn::readNetFromONNX(static_cast<const char*>(bytes), size);
        if (model->net.empty()) {
            setError(error, errorSize, "the model file holds no network");
            return nullptr;
        }
        model->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        model->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        return model.release();
    } catch (const std::exception& exception) {
        setError(error, errorSize, exception.what());
        return nullptr;
    }
}

int vantor_subject_model_mask(VantorSubjectModel* model, const uint8_t* pixels, int width, int height, size_t stride,
    uint8_t* mask, char* error, size_t errorSize)
{
    try {
        // One pass over the photo to the model's side; then the planes are filled from that small copy only.
        cv::Mat photo = wrap(pixels, width, height, stride);
        cv::Mat small;
        bool shrinking = width >= kSide && height >= kSide;
        cv::resize(photo, small, { kSide, kSide }, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
        const int shape[] = { 1, 3, kSide, kSide };
        model->input.create(4, shape, CV_32F);
        float* red = model->input.ptr<float>(0, 0);
        float* green = model->input.ptr<float>(0, 1);
        float* blue = model->input.ptr<float>(0, 2);
        cv::parallel_for_(cv::Range(0, kSide), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const uint8_t* row = small.ptr<uint8_t>(y);
                size_t base = size_t(y) * kSide;
                for (int x = 0; x < kSide; ++x) {
                    red[base + x] = (row[x * 4 + kRed] - kMean) * kScale;
                    green[base + x] = (row[x * 4 + kGreen] - kMean) * kScale;
                    blue[base + x] = (row[x * 4 + kBlue] - kMean) * kScale;
                }
            }
        });
        model->net.setInput(model->input);
        cv::Mat output = model->net.forward();
        if (output.total() != size_t(kSide) * kSide) {
            setError(error, errorSize, "the model answered " + std::to_string(output.total()) + " values, not a mask");
            return -1;
        }
        cv::Mat probabilities(kSide, kSide, CV_32F, output.ptr<float>());
        cv::Mat levels(kSide, kSide, CV_8U, mask);
        probabilities.convertTo(levels, CV_8U, 255.0);
        return 0;
    } catch (const std::exception& exception) {
        setError(error, errorSize, exception.what());
        return -1;
    }
}

void vantor_subject_model_close(VantorSubjectModel* model)
{
    delete model;
}

int vantor_subject_find_faces(const char* cascadePath, const uint8_t* pixels, int width, int height, size_t stride,
    int* rects, int maxFaces, char* error, size_t errorSize)
{
    try {
        cv::CascadeClassifier cascade;
        if (!cascade.load(cascadePath)) {
            setError(error, errorSize, std::string("cannot read the face cascade ") + cascadePath);
            return -1;
        }
        cv::Mat photo = wrap(pixels, width, height, stride);
        double factor = std::min(1.0, double(kFaceSearchSide) / std::max(width, height));
        cv::Mat small, grey;
        if (factor < 1)
            cv::resize(photo, small, {}, factor, factor, cv::INTER_AREA);
        else
            small = photo;
        cv::cvtColor(small, grey, cv::COLOR_BGRA2GRAY);
        cv::equalizeHist(grey, grey);
        std::vector<cv::Rect> faces;
        int minSide = std::max(24, std::min(grey.cols, grey.rows) / 20);
        cascade.detectMultiScale(grey, faces, 1.1, 5, 0, { minSide, minSide });
        std::sort(faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
        int count = std::min<int>(maxFaces, int(faces.size()));
        for (int i = 0; i < count; ++i) {
            rects[i * 4 + 0] = int(faces[i].x / factor);
            rects[i * 4 + 1] = int(faces[i].y / factor);
            rects[i * 4 + 2] = int(faces[i].width / factor);
            rects[i * 4 + 3] = int(faces[i].height / factor);
        }
        return count;
    } catch (const std::exception& exception) {
        setError(error, errorSize, exception.what());
        return -1;
    }
}

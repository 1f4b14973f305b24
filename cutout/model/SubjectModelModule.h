#pragma once

// The plain-C face of libvantor_subject.so, the module that runs the subject model and the face cascade. The
// app opens it on the first cut-out rather than linking it, so the inference libraries are not loaded at launch.
// Pixels are the app's own: 32-bit native-endian 0xAARRGGBB words (blue first in memory on this little-endian
// machine), premultiplied, rows `stride` bytes apart, so a photo is read where it lies without a copy.

#include <stddef.h>
#include <stdint.h>

extern "C" {

struct VantorSubjectModel;

// The side of the model's square input and of the mask it answers.
constexpr int kVantorSubjectMaskSide = 1024;

// Reads the model from the `size` bytes of a model file for `threads` inference threads; null, with the reason in
// `error`, when it cannot. The bytes are not kept.
VantorSubjectModel* vantor_subject_model_read(
    const void* bytes, size_t size, int threads, char* error, size_t errorSize);
// The subject mask of a photo at the model's side (kVantorSubjectMaskSide squared bytes, 255 for the subject,
// the photo squeezed or stretched to the square); the caller lays it on the photo's own pixels. 0 on success.
int vantor_subject_model_mask(VantorSubjectModel*, const uint8_t* pixels, int width, int height, size_t stride,
    uint8_t* mask, char* error, size_t errorSize);
void vantor_subject_model_close(VantorSubjectModel*);

// Frontal faces found by the cascade file at `cascadePath`, largest first, as x, y, width, height quadruples in
// photo pixels; at most `maxFaces`. The count, or -1 with the reason in `error`.
int vantor_subject_find_faces(const char* cascadePath, const uint8_t* pixels, int width, int height, size_t stride,
    int* rects, int maxFaces, char* error, size_t errorSize);
}

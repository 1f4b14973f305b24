#pragma once

#include <cstdint>

namespace gpu::kernels {

// Parameter layouts as the filters write them with setBytes: 32-bit floats, vectors of three floats padded
// to 16 bytes, matrices as columns of four floats.

struct Float2 {
    float x;
    float y;
};

struct Float4 {
    float x;
    float y;
    float z;
    float w;
};

struct Matrix3x3 {
    Float4 columns[3];
};

struct Matrix4x4 {
    Float4 columns[4];
};

// a, b, c, d, tx, ty of an affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};

static_assert(sizeof(Float2) == 8);
static_assert(sizeof(Float4) == 16);
static_assert(sizeof(Matrix3x3) == 48);
static_assert(sizeof(Matrix4x4) == 64);
static_assert(sizeof(Affine) == 24);
static_assert(sizeof(int64_t) == 8);
static_assert(sizeof(bool) == 1);

} // namespace gpu::kernels

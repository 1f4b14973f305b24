/*
 * Splits a 4x4 transform into translation, scale, shear, perspective and a rotation quaternion,
 * and builds it back. interpolateTransforms decomposes both ends, blends the parts and recomposes
 * the result; if either end cannot be split, it blends the matrix elements instead. Points are row
 * vectors, so translation sits in the last row and perspective in the last column. decompose and
 * recompose must agree on the order of the parts.
 */
#include "platform/ui/animation/TransformDecomposition.h"

#include <cmath>

namespace ui {

namespace {

    using Matrix = std::array<std::array<double, 4>, 4>;
    using Vector3 = std::array<double, 3>;

    Matrix toMatrix(const gfx::Transform3D& t)
    {
        return { { { t.m11, t.m12, t.m13, t.m14 }, { t.m21, t.m22, t.m23, t.m24 }, { t.m31, t.m32, t.m33, t.m34 },
            { t.m41, t.m42, t.m43, t.m44 } } };
    }

    gfx::Transform3D fromMatrix(const Matrix& m)
    {
        gfx::Transform3D t;
        t.m11 = m[0][0], t.m12 = m[0][1], t.m13 = m[0][2], t.m14 = m[0][3];
        t.m21 = m[1][0], t.m22 = m[1][1], t.m23 = m[1][2], t.m24 = m[1][3];
        t.m31 = m[2][0], t.m32 = m[2][1], t.m33 = m[2][2], t.m34 = m[2][3];
        t.m41 = m[3][0], t.m42 = m[3][1], t.m43 = m[3][2], t.m44 = m[3][3];
        return t;
    }

    Matrix multiply(const Matrix& a, const Matrix& b)
    {
        Matrix result {};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a[i][k] * b[k][j];
                result[i][j] = sum;
            }
        }
        return result;
    }

    Matrix identityMatrix()
    {
        return toMatrix(gfx::Transform3D {});
    }

    // Covers only the upper-left 3x3 block, which gives the full determinant when the last column
    // is (0, 0, 0, 1), as decompose arranges before calling.
    double determinant3(const Matrix& m)
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }

    double length(const Vector3& v)
    {
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }

    double dot(const Vector3& a, const Vector3& b)
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    Vector3 cross(const Vector3& a, const Vector3& b)
    {
        return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
    }

    Vector3 combine(const Vector3& a, const Vector3& b, double bFactor)
    {
        return { a[0] + b[0] * bFactor, a[1] + b[1] * bFactor, a[2] + b[2] * bFactor };
    }

    Vector3 scaled(const Vector3& v, double factor)
    {
        return { v[0] * factor, v[1] * factor, v[2] * factor };
    }

    // Solves m * x = rhs for a 4x4 m by Gaussian elimination with partial pivoting.
    std::optional<std::array<double, 4>> solve(Matrix m, std::array<double, 4> rhs)
    {
        // Taking the largest remaining entry as pivot keeps the elimination factors at or below 1
        // in size, which limits rounding error.
        for (int column = 0; column < 4; ++column) {
            int pivot = column;
            for (int row = column + 1; row < 4; ++row) {
                if (std::abs(m[row][column]) > std::abs(m[pivot][column]))
                    pivot = row;
            }
            if (std::abs(m[pivot][column]) < 1e-12)
                return std::nullopt;
            std::swap(m[pivot], m[column]);
            std::swap(rhs[pivot], rhs[column]);
            for (int row = column + 1; row < 4; ++row) {
                double factor = m[row][column] / m[column][column];
                for (int k = column; k < 4; ++k)
                    m[row][k] -= factor * m[column][k];
                rhs[row] -= factor * rhs[column];
            }
        }
        std::array<double, 4> x {};
        for (int row = 3; row >= 0; --row) {
            double sum = rhs[row];
            for (int k = row + 1; k < 4; ++k)
                sum -= m[row][k] * x[k];
            x[row] = sum / m[row][row];
        }
        return x;
    }

    double lerp(double a, double b, double t)
    {
        return a + (b - a) * t;
    }

} // namespace

std::optional<TransformDecomposition> TransformDecomposition::decompose(const gfx::Transform3D& transform)
{
    Matrix m = toMatrix(transform);
    if (m[3][3] == 0)
        return std::nullopt;
    // Scaling all elements alike leaves projected points unchanged, so m44 can be brought to 1.
    // The factor is dropped and recompose does not restore it.
    double normaliser = m[3][3];
    for (auto& row : m) {
        for (double& value : row)
            value /= normaliser;
    }

    // The transform without its perspective column: M = affinePart * perspectivePart.
    Matrix affinePart = m;
    for (int i = 0; i < 3; ++i)
        affinePart[i][3] = 0;
    affinePart[3][3] = 1;
    // The size of this determinant is the product of the three scales found below, so the check
    // keeps the divisions by them away from zero. Scales of 0.00001 on all axes multiply to 1e-15
    // and give nullopt.
    if (std::abs(determinant3(affinePart)) < 1e-12)
        return std::nullopt;

    TransformDecomposition result;
    if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0) {
        // The last column of M is affinePart times the perspective vector, so solving recovers
        // that vector. Without perspective the default (0, 0, 0, 1) already fits.
        auto perspective = solve(affinePart, { m[0][3], m[1][3], m[2][3], m[3][3] });
        if (!perspective)
            return std::nullopt;
        result.perspective = *perspective;
    }

    for (int i = 0; i < 3; ++i)
        result.translation[i] = m[3][i];

    // Rows of the linear part are the images of the axes: row = scale * (rotation row + shear).
    std::array<Vector3, 3> row;
    for (int i = 0; i < 3; ++i)
        row[i] = { m[i][0], m[i][1], m[i][2] };

    // Gram-Schmidt: a row loses its share along the earlier rows before its length is taken, so
    // the order matters. Shears are divided by the row's scale because recompose applies that
    // scale after the shear. Rows (1, 0, 0) and (1, 2, 0) give a raw shear of 1 and leave (0, 2,
    // 0), so the scale is 2 and the skew 0.5; recompose returns 2 * (0.5, 1, 0) = (1, 2, 0).
    result.scale[0] = length(row[0]);
    row[0] = scaled(row[0], 1 / result.scale[0]);
    result.skew[0] = dot(row[0], row[1]);
    row[1] = combine(row[1], row[0], -result.skew[0]);
    result.scale[1] = length(row[1]);
    row[1] = scaled(row[1], 1 / result.scale[1]);
    result.skew[0] /= result.scale[1];
    result.skew[1] = dot(row[0], row[2]);
    row[2] = combine(row[2], row[0], -result.skew[1]);
    result.skew[2] = dot(row[1], row[2]);
    row[2] = combine(row[2], row[1], -result.skew[2]);
    result.scale[2] = length(row[2]);
    row[2] = scaled(row[2], 1 / result.scale[2]);
    result.skew[1] /= result.scale[2];
    result.skew[2] /= result.scale[2];

    // A mirrored transform keeps a proper rotation by moving the flip into the scale.
    if (dot(row[0], cross(row[1], row[2])) < 0) {
        // The shears stay valid because scales and rows change sign together. A flip of x alone
        // comes out as scale (-1, -1, -1) with a half turn about x.
        for (int i = 0; i < 3; ++i) {
            result.scale[i] = -result.scale[i];
            row[i] = scaled(row[i], -1);
        }
    }

    // The rows form the transpose of the column-vector rotation matrix the quaternion describes.
    auto& q = result.quaternion;
    // The diagonal gives only the magnitudes; max absorbs rounding that would put a tiny negative
    // under the root.
    q[0] = 0.5 * std::sqrt(std::max(1 + row[0][0] - row[1][1] - row[2][2], 0.0));
    q[1] = 0.5 * std::sqrt(std::max(1 - row[0][0] + row[1][1] - row[2][2], 0.0));
    q[2] = 0.5 * std::sqrt(std::max(1 - row[0][0] - row[1][1] + row[2][2], 0.0));
    q[3] = 0.5 * std::sqrt(std::max(1 + row[0][0] + row[1][1] + row[2][2], 0.0));
    // w is kept non-negative and row[1][2] - row[2][1] equals 4xw, so for w above 0 a negative
    // difference means a negative x. The y and z tests follow the same pattern.
    if (row[2][1] > row[1][2])
        q[0] = -q[0];
    if (row[0][2] > row[2][0])
        q[1] = -q[1];
    if (row[1][0] > row[0][1])
        q[2] = -q[2];
    return result;
}

gfx::Transform3D TransformDecomposition::recompose() const
{
    double x = quaternion[0], y = quaternion[1], z = quaternion[2], w = quaternion[3];
    // Row-vector rotation: the transpose of the usual column-vector quaternion matrix.
    std::array<Vector3, 3> rotation = { {
        { 1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w) },
        { 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w) },
        { 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y) },
    } };

    std::array<Vector3, 3> rows;
    rows[0] = scaled(rotation[0], scale[0]);
    rows[1] = scaled(combine(rotation[1], rotation[0], skew[0]), scale[1]);
    rows[2] = scaled(combine(combine(rotation[2], rotation[0], skew[1]), rotation[1], skew[2]), scale[2]);

    Matrix affinePart = identityMatrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            affinePart[i][j] = rows[i][j];
        affinePart[3][i] = translation[i];
    }
    Matrix perspectivePart = identityMatrix();
    for (int i = 0; i < 4; ++i)
        perspectivePart[i][3] = perspective[i];
    return fromMatrix(multiply(affinePart, perspectivePart));
}

// A turn by θ about z stores sin(θ/2) in z and cos(θ/2) in w, hence the doubling.
double TransformDecomposition::rotationZ() const
{
    return 2 * std::atan2(quaternion[2], quaternion[3]);
}

void TransformDecomposition::setRotation(double angle, double x, double y, double z)
{
    // The axis need not have unit length, as the length is divided out. A zero axis resets the
    // rotation to none.
    double axisLength = std::sqrt(x * x + y * y + z * z);
    if (axisLength == 0) {
        quaternion = { 0, 0, 0, 1 };
        return;
    }
    double s = std::sin(angle / 2) / axisLength;
    quaternion = { x * s, y * s, z * s, std::cos(angle / 2) };
}

TransformDecomposition TransformDecomposition::interpolate(
    const TransformDecomposition& from, const TransformDecomposition& to, double progress)
{
    TransformDecomposition result;
    for (int i = 0; i < 3; ++i) {
        result.translation[i] = lerp(from.translation[i], to.translation[i], progress);
        result.scale[i] = lerp(from.scale[i], to.scale[i], progress);
        result.skew[i] = lerp(from.skew[i], to.skew[i], progress);
    }
    for (int i = 0; i < 4; ++i)
        result.perspective[i] = lerp(from.perspective[i], to.perspective[i], progress);

    // Spherical interpolation along the shorter arc.
    auto a = from.quaternion;
    auto b = to.quaternion;
    double cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q describe the same rotation, so negating one end picks the shorter way round.
    if (cosine < 0) {
        for (double& component : b)
            component = -component;
        cosine = -cosine;
    }
    double weightA = 1 - progress;
    double weightB = progress;
    // Nearly equal quaternions keep the linear weights, as the sine would approach zero. For a
    // quarter turn about z at progress 0.5, the angle is 45 degrees and both weights are 0.541,
    // giving z 0.383 and w 0.924, a turn of 45 degrees.
    if (cosine < 0.9999) {
        double angle = std::acos(std::min(cosine, 1.0));
        double sine = std::sin(angle);
        weightA = std::sin((1 - progress) * angle) / sine;
        weightB = std::sin(progress * angle) / sine;
    }
    double norm = 0;
    for (int i = 0; i < 4; ++i) {
        result.quaternion[i] = weightA * a[i] + weightB * b[i];
        norm += result.quaternion[i] * result.quaternion[i];
    }
    norm = std::sqrt(norm);
    // Linear weights shorten the quaternion slightly, and recompose yields a pure rotation only
    // from unit length.
    if (norm > 0) {
        for (double& component : result.quaternion)
            component /= norm;
    }
    return result;
}

gfx::Transform3D interpolateTransforms(const gfx::Transform3D& from, const gfx::Transform3D& to, double progress)
{
    auto a = TransformDecomposition::decompose(from);
    auto b = TransformDecomposition::decompose(to);
    if (a && b)
        return TransformDecomposition::interpolate(*a, *b, progress).recompose();

    // A uniform scale going from 0 to 1 takes this path and is 0.5 halfway.
    Matrix ma = toMatrix(from);
    Matrix mb = toMatrix(to);
    Matrix result {};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            result[i][j] = lerp(ma[i][j], mb[i][j], progress);
    }
    return fromMatrix(result);
}

} // namespace ui

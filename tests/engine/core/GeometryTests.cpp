/*
 * Checks the engine's geometry against cases worked out by hand: rounding of points, containment
 * in integer and float rectangles, vector normalising and rotation, conversion between angle-axis,
 * quaternions, Euler angles and matrices, 3x4, 4x4 and 2x3 matrix products, sprite transforms and
 * the bounds of a four-vertex quad. Most tests run a table of inputs and expected results. Float
 * results are compared within EPS, and exact equality is used where a rule must hold to the bit,
 * such as saturation, identity checks and untouched tiny vectors. The helpers let a test write a
 * 3x4 matrix as three rows, with the translation in the last column.
 */
#include "engine/core/GeometryTypes.h"
#include "engine/core/Matrix.h"
#include "engine/core/QuadBounds.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace Engine::Geometry;

namespace
{
// Float pi, enough for angles whose sines and cosines are compared within EPS.
constexpr float PI = 3.14159265358979f;
// Absolute tolerance used for every near comparison in this file.
constexpr float EPS = 1e-5f;

// Compares all twelve entries, the translation column included, and names the failing entry in the
// message.
void ExpectRows(const CMatrix34& m, const float (&rows)[3][4], const char* what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], rows[r][c], EPS) << what << " [" << r << "][" << c << "]";
}

void ExpectVector(const CVector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, EPS) << what;
    EXPECT_NEAR(v.y, y, EPS) << what;
    EXPECT_NEAR(v.z, z, EPS) << what;
}

// Builds a 3x4 matrix from rows; column 3 is the translation, as TransformPoint and Multiply use
// it below.
CMatrix34 MakeMatrix(const float (&rows)[3][4])
{
    CMatrix34 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    return m;
}
} // namespace

// Halves round toward positive infinity: 2.5 gives 3 and -2.5 gives -2. Out-of-range values clamp
// to INT_MAX or INT_MIN, NaN becomes 0, and 2147483520, the largest float below 2^31, and -2^31
// convert exactly.
TEST(Geometry, PointRoundsHalvesUpAndSaturates)
{
    struct Case
    {
        float x, y;
        int32_t rx, ry;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2.5f, -2.5f, 3, -2},   {0.49f, -0.5f, 0, 0},  {-0.51f, 1.5f, -1, 2},
        {1e20f, -1e20f, INT_MAX, INT_MIN}, {nan, 7.0f, 0, 7}, {2147483520.0f, -2147483648.0f, 2147483520, INT_MIN},
    };
    for (const Case& c : cases)
    {
        const CPoint p = CPoint::FromVector2Rounded(CVector2(c.x, c.y));
        EXPECT_EQ(p, CPoint(c.rx, c.ry)) << c.x << ", " << c.y;
    }
}

// CRect(10, 20, 30, 40) holds x from 10 to 29 and y from 20 to 39; CRectF also holds x = 30 and y
// = 40, but nothing beyond, as 30.001 shows.
TEST(Geometry, IntegerRectsExcludeRightAndBottomFloatRectsIncludeAllEdges)
{
    const CRect rect(10, 20, 30, 40);
    const CRectF rectF(10.0f, 20.0f, 30.0f, 40.0f);
    struct Case
    {
        int x, y;
        bool inRect, inRectF;
    };
    const Case cases[] = {
        {10, 20, true, true},  {29, 39, true, true},   {30, 20, false, true}, {10, 40, false, true},
        {30, 40, false, true}, {9, 25, false, false},  {15, 19, false, false}, {31, 25, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(rect.Contains(CPoint(c.x, c.y)), c.inRect) << c.x << ", " << c.y;
        EXPECT_EQ(rectF.Contains(CVector2(float(c.x), float(c.y))), c.inRectF) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(rectF.Contains(CVector2(30.001f, 25.0f)));
    EXPECT_FALSE(CRect().Contains(CPoint())); // empty
}

// Normalize divides by the length, (3, 4) by 5; vectors with a length of about 9.9e-6 or less, as
// from (0.000007, 0.000007), stay unchanged, while a length of 2e-5 is normalised, so the cut-off
// lies between.
TEST(Geometry, NormalizeLeavesTinyVectorsAlone)
{
    CVector2 v(3.0f, 4.0f);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    CVector3 w(2.0f, 3.0f, 6.0f);
    w.Normalize();
    ExpectVector(w, 2.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f, "2, 3, 6");

    for (CVector2 tiny : {CVector2(0.000001f, 0.0f), CVector2(0.0f, 0.0f), CVector2(0.000007f, 0.000007f)})
    {
        const CVector2 before = tiny;
        tiny.Normalize();
        EXPECT_EQ(tiny.x, before.x);
        EXPECT_EQ(tiny.y, before.y);
    }
    CVector3 tiny3(0.0f, 0.000005f, 0.0f);
    tiny3.Normalize();
    EXPECT_EQ(tiny3.y, 0.000005f);
    // Just above the threshold it is normalised.
    CVector2 small(0.00002f, 0.0f);
    small.Normalize();
    EXPECT_FLOAT_EQ(small.x, 1.0f);
}

// Rotate turns by radians, counter-clockwise for positive angles: (1, 0) by pi/2 gives (0, 1) and
// (2, 0) by pi/4 gives (sqrt 2, sqrt 2).
TEST(Geometry, RotateTurnsCounterClockwise)
{
    struct Case
    {
        float x, y, angle, rx, ry;
    };
    const Case cases[] = {
        {1, 0, PI / 2, 0, 1}, {0, 1, PI / 2, -1, 0}, {1, 2, PI, -1, -2}, {2, 0, PI / 4, std::sqrt(2.0f), std::sqrt(2.0f)},
        {1, 0, -PI / 2, 0, -1},
    };
    for (const Case& c : cases)
    {
        CVector2 v(c.x, c.y);
        v.Rotate(c.angle);
        EXPECT_NEAR(v.x, c.rx, EPS) << c.x << ", " << c.y << " by " << c.angle;
        EXPECT_NEAR(v.y, c.ry, EPS) << c.x << ", " << c.y << " by " << c.angle;
    }
}

// ToQuaternion puts cos(angle/2) in w and the axis times sin(angle/2) in x, y, z: pi about z gives
// (0, 0, 0, 1). FromQuaternion gives the angle back as 2 acos w, 0.6 from w = cos 0.3.
TEST(Geometry, AngleAxisAndQuaternionConvertBothWays)
{
    const CQuaternion half = CAXYZ(PI, 0, 0, 1).ToQuaternion();
    EXPECT_NEAR(half.w, 0.0f, EPS);
    EXPECT_NEAR(half.z, 1.0f, EPS);
    const CQuaternion quarter = CAXYZ(PI / 2, 1, 0, 0).ToQuaternion();
    EXPECT_NEAR(quarter.w, std::sqrt(0.5f), EPS);
    EXPECT_NEAR(quarter.x, std::sqrt(0.5f), EPS);
    EXPECT_EQ(quarter.y, 0.0f);

    CAXYZ back;
    back.FromQuaternion(CQuaternion(std::cos(0.3f), 0.0f, std::sin(0.3f), 0.0f));
    EXPECT_NEAR(back.angle, 0.6f, EPS);
    EXPECT_NEAR(back.x, 0.0f, EPS);
    EXPECT_NEAR(back.y, 1.0f, EPS);
    EXPECT_NEAR(back.z, 0.0f, EPS);

    // No rotation has no axis: all four fields 0.
    for (const CQuaternion& q : {CQuaternion(1, 0, 0, 0), CQuaternion(-1, 0, 0, 0), CQuaternion(1.5f, 0.2f, 0, 0)})
    {
        // Both w = 1 and w = -1 mean no rotation, and so does w = 1.5 with x = 0.2; the preset 1,
        // 2, 3, 4 shows every field is overwritten.
        CAXYZ none(1, 2, 3, 4);
        none.FromQuaternion(q);
        EXPECT_EQ(none.angle, 0.0f) << q.w;
        EXPECT_EQ(none.x, 0.0f) << q.w;
        EXPECT_EQ(none.y, 0.0f) << q.w;
        EXPECT_EQ(none.z, 0.0f) << q.w;
    }
}

// Each angle alone gives the cosine of its half in w and the sine of its half in one component:
// the first angle in x, the second in y, the third in z.
TEST(Geometry, QuaternionFromEulerUsesHalfAngles)
{
    struct Case
    {
        float a, b, c;
        float w, x, y, z;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0, 0},
        {0.8f, 0, 0, std::cos(0.4f), std::sin(0.4f), 0, 0},
        {0, 0.8f, 0, std::cos(0.4f), 0, std::sin(0.4f), 0},
        {0, 0, 0.8f, std::cos(0.4f), 0, 0, std::sin(0.4f)},
        // All half-angle sines and cosines sqrt(1/2): w = 2 h³, x = 0, y = 2 h³, z = 0.
        {PI / 2, PI / 2, PI / 2, 2 * h * h * h, 0, 2 * h * h * h, 0},
    };
    for (const Case& c : cases)
    {
        const CQuaternion q = QuaternionFromEuler(c.a, c.b, c.c);
        EXPECT_NEAR(q.w, c.w, EPS) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(q.x, c.x, EPS) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(q.y, c.y, EPS) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(q.z, c.z, EPS) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(Geometry, QuaternionMatricesAreTransposesOfEachOther)
{
    // About Z by t: q = (cos t/2, 0, 0, sin t/2); the rows are (cos t, sin t, 0), (-sin t, cos t, 0).
    const float t = 0.7f;
    const CQuaternion qz(std::cos(t / 2), 0, 0, std::sin(t / 2));
    const float c = std::cos(t), s = std::sin(t);
    const float rows[3][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}};
    ExpectRows(MatrixFromQuaternion(qz), rows, "matrix about Z");
    const float inverseRows[3][4] = {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}};
    ExpectRows(InverseMatrixFromQuaternion(qz), inverseRows, "inverse about Z");

    // A general unit quaternion: the inverse is the transpose, and their product the identity.
    const CQuaternion q(0.5f, 0.5f, -0.5f, 0.5f);
    const CMatrix34 m = MatrixFromQuaternion(q), inverse = InverseMatrixFromQuaternion(q);
    // Rows from the formula with w = x = z = 0.5, y = -0.5.
    const float general[3][4] = {{0, 0, 1, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}};
    ExpectRows(m, general, "general");
    // Entry [r][k] of the inverse equals entry [k][r] of the matrix.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(inverse.m[r][k], m.m[k][r], EPS);
    CMatrix34 product;
    // For a rotation the transpose is the inverse, so the product must be the identity with no
    // translation.
    product.Multiply(m, inverse);
    ExpectRows(product, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, "m * inverse");
}

// Each SetRotation call replaces the whole matrix, translation column included, with the rotation
// about that axis.
TEST(Geometry, RotationMatricesAboutEachAxis)
{
    const float a = 0.5f, c = std::cos(a), s = std::sin(a);
    CMatrix34 m;
    m.SetRotationX(a);
    ExpectRows(m, {{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}, "X");
    m.SetRotationY(a);
    ExpectRows(m, {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}, "Y");
    m.SetRotationZ(a);
    ExpectRows(m, {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}, "Z");

    // Quarter turns move the axes into each other.
    m.SetRotationX(PI / 2);
    ExpectVector(m.TransformPoint(CVector3(0, 1, 0)), 0, 0, 1, "X turns y into z");
    m.SetRotationY(PI / 2);
    ExpectVector(m.TransformPoint(CVector3(0, 0, 1)), 1, 0, 0, "Y turns z into x");
    m.SetRotationZ(PI / 2);
    ExpectVector(m.TransformPoint(CVector3(1, 0, 0)), 0, 1, 0, "Z turns x into y");
}

TEST(Geometry, AffineProductsAndTranslation)
{
    // Multiply(a, b) gives a times b: b's translation (5, 6, 7) scaled by (2, 3, 4) is (10, 18,
    // 28), plus a's (1, 2, 3) gives (11, 20, 31).
    const CMatrix34 a = MakeMatrix({{2, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 4, 3}});
    const CMatrix34 b = MakeMatrix({{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}});
    CMatrix34 ab;
    ab.Multiply(a, b);
    // b's translation goes through a's scale, a's translation is kept.
    ExpectRows(ab, {{2, 0, 0, 11}, {0, 3, 0, 20}, {0, 0, 4, 31}}, "a * b");

    // The product transforms like b first, then a, for any matrices.
    CMatrix34 r;
    r.SetRotationY(0.4f);
    r.m[0][3] = -2;
    r.m[2][3] = 0.5f;
    CMatrix34 ar;
    ar.Multiply(a, r);
    const CVector3 p(1.5f, -2.0f, 0.25f);
    const CVector3 viaB = r.TransformPoint(p);
    const CVector3 expected = a.TransformPoint(viaB);
    ExpectVector(ar.TransformPoint(p), expected.x, expected.y, expected.z, "a * r");

    // Multiplying into one of the operands.
    CMatrix34 inPlace = a;
    // The result is the same when the target is also an operand, so Multiply does not overwrite an
    // input it still needs.
    inPlace.Multiply(inPlace, b);
    ExpectRows(inPlace, {{2, 0, 0, 11}, {0, 3, 0, 20}, {0, 0, 4, 31}}, "a * b in place");

    // RotateZ multiplies on the right: the rotation applies before the translation.
    CMatrix34 t = MakeMatrix({{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}});
    // (1, 0, 0) turned by pi/2 about z is (0, 1, 0), then moved by (1, 2, 3) to (1, 3, 3).
    t.RotateZ(PI / 2);
    ExpectVector(t.TransformPoint(CVector3(1, 0, 0)), 1, 3, 3, "translate after RotateZ");

    CMatrix34 u = MakeMatrix({{2, 0, 0, 1}, {0, 3, 0, 1}, {0, 0, 4, 1}});
    // Untranslate moves the translation back by the matrix applied to the vector: (1, 1, 1) minus
    // (2, 3, 4) gives (-1, -2, -3).
    u.Untranslate(CVector3(1, 1, 1));
    ExpectRows(u, {{2, 0, 0, -1}, {0, 3, 0, -2}, {0, 0, 4, -3}}, "Untranslate");
}

// Scale and ScaleByVector multiply each row by its factor, translation included; ScaleColumns
// multiplies each of the four columns by its own factor.
TEST(Geometry, ScalingRowsAndColumns)
{
    const float ones[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    CMatrix34 m = MakeMatrix(ones);
    m.Scale(2, 3, 4);
    ExpectRows(m, {{2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}}, "Scale");
    m = MakeMatrix(ones);
    m.ScaleByVector(CVector3(5, 6, 7));
    ExpectRows(m, {{5, 5, 5, 5}, {6, 6, 6, 6}, {7, 7, 7, 7}}, "ScaleByVector");
    m = MakeMatrix(ones);
    m.ScaleColumns(1, 2, 3, 4);
    ExpectRows(m, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}, "ScaleColumns");
}

TEST(Geometry, FourByFourMatricesMultiplyOtherTimesThis)
{
    // Default-constructed matrices act as the identity here; FromMatrix34 copies the three rows
    // and gives the fourth row 0 at [3][0] and 1 at [3][3].
    CMatrix34 translate;
    translate.m[0][3] = 1;
    CMatrix44 a;
    a.FromMatrix34(translate);
    EXPECT_EQ(a.m[3][0], 0.0f);
    EXPECT_EQ(a.m[3][3], 1.0f);
    EXPECT_EQ(a.m[0][3], 1.0f);

    CMatrix44 scale;
    scale.m[0][0] = 2;
    // scale * translate: the translation is scaled too (translate * scale would leave it 1).
    const CMatrix44 out = a.Multiply(scale);
    EXPECT_EQ(out.m[0][0], 2.0f);
    EXPECT_EQ(out.m[0][3], 2.0f);
    EXPECT_EQ(out.m[1][1], 1.0f);
    EXPECT_EQ(out.m[3][3], 1.0f);
    const CMatrix44 other = scale.Multiply(a);
    EXPECT_EQ(other.m[0][3], 1.0f);
}

TEST(Geometry, TwoByThreeInverseAndIdentity)
{
    // IsIdentity compares exactly: a translation of 1e-30 or a scale of 1.0000001 fails, while
    // -0.0 equals 0.
    EXPECT_TRUE(CMatrix23().IsIdentity());
    EXPECT_TRUE(CMatrix23(1, 0, 0, 0, 1, 0).IsIdentity());
    EXPECT_FALSE(CMatrix23(1, 0, 0, 0, 1, 1e-30f).IsIdentity());
    EXPECT_FALSE(CMatrix23(1, -0.0f, 0, 0, 1.0000001f, 0).IsIdentity());

    // The constructor takes the first row, then the second, each with its translation last; scales
    // 2 and 4 invert to 0.5 and 0.25, and the translation (10, 20) becomes -(10 * 0.5, 20 * 0.25)
    // = (-5, -5).
    EXPECT_EQ(CMatrix23(2, 0, 10, 0, 4, 20).Inverse(), CMatrix23(0.5f, 0, -5, 0, 0.25f, -5));
    // Singular (and nearly singular) matrices come back unchanged.
    for (const CMatrix23& singular : {CMatrix23(1, 2, 3, 2, 4, 5), CMatrix23(0, 0, 7, 0, 0, 8), CMatrix23(0.001f, 0, 1, 0, 0.001f, 2)})
        EXPECT_EQ(singular.Inverse(), singular);

    // A rotation with scale and translation: the inverse undoes it.
    const CMatrix23 m(0.0f, -2.0f, 5.0f, 3.0f, 0.0f, -1.0f);
    const CVector2 p(1.25f, -4.0f);
    const CVector2 back = m.Inverse().TransformPoint(m.TransformPoint(p));
    EXPECT_NEAR(back.x, p.x, EPS);
    EXPECT_NEAR(back.y, p.y, EPS);
}

// The transform keeps the matrix and the inverse Inverse gives; in these cases the identity flag
// holds only for the identity, and culling stays on only for the identity and for positive scales
// along the axes with a translation.
TEST(Geometry, SpriteTransformKeepsInverseIdentityAndCulling)
{
    struct Case
    {
        CMatrix23 matrix;
        bool identity, cull;
    };
    const Case cases[] = {
        {CMatrix23(), true, true},
        {CMatrix23(2, 0, 5, 0, 3, 7), false, true},
        {CMatrix23(-1, 0, 0, 0, 1, 0), false, false},  // mirrored
        {CMatrix23(1, 0, 0, 0, -1, 0), false, false},
        {CMatrix23(0, 1, 0, -1, 0, 0), false, false},  // rotated
        {CMatrix23(1, 0.5f, 0, 0, 1, 0), false, false}, // sheared
        {CMatrix23(0, 0, 0, 0, 1, 0), false, false},   // collapsed
    };
    for (const Case& c : cases)
    {
        const CSpriteTransform t(c.matrix);
        EXPECT_EQ(t.m_Matrix, c.matrix);
        EXPECT_EQ(t.m_Inverse, c.matrix.Inverse());
        EXPECT_EQ(t.m_bIdentity, c.identity) << c.matrix.a << " " << c.matrix.b << " " << c.matrix.c << " " << c.matrix.d;
        EXPECT_EQ(t.m_bCullWhenTransformed, c.cull) << c.matrix.a << " " << c.matrix.b << " " << c.matrix.c << " " << c.matrix.d;
    }
}

// QuadBounds returns the smallest and largest x and y over four vertices read QUAD_VERTEX_STRIDE
// bytes apart; z, w, colour and texture coordinates play no part, so z of 100 and -100 changes
// nothing.
TEST(Geometry, QuadBoundsOfRenderQueueVertices)
{
    // The render queue's vertex: position x, y, z, reciprocal w, packed colour, u, v.
    struct Vertex
    {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    // Ties this layout to the stride QuadBounds uses by default.
    static_assert(sizeof(Vertex) == QUAD_VERTEX_STRIDE);
    const Vertex quad[4] = {
        {10, -5, 0, 1, 0xFFFFFFFF, 0, 0},
        {-3, 2, 100, 1, 0, 1, 0},
        {7, 40, -100, 1, 0, 1, 1},
        {0.5f, 1, 0, 1, 0, 0, 1},
    };
    const CQuadBounds bounds = QuadBounds(quad);
    EXPECT_EQ(bounds.minX, -3.0f);
    EXPECT_EQ(bounds.maxX, 10.0f);
    EXPECT_EQ(bounds.minY, -5.0f);
    EXPECT_EQ(bounds.maxY, 40.0f);

    // Any record that starts with x and y, given its size.
    const float pairs[4][2] = {{1, 1}, {1, 1}, {1, 1}, {-1, 3}};
    // With the record size given, here two floats, the same bounds come from packed x, y pairs.
    const CQuadBounds packed = QuadBounds(pairs, sizeof(pairs[0]));
    EXPECT_EQ(packed.minX, -1.0f);
    EXPECT_EQ(packed.maxX, 1.0f);
    EXPECT_EQ(packed.minY, 1.0f);
    EXPECT_EQ(packed.maxY, 3.0f);
}

// The plain state of the graphics base: presentation-parameter defaults, matrices and offsets of
// the base, and the video-memory figures the drivers report.
#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;
using GraphicsTest::CRecordingGraphics;

TEST(GraphicsParams, Defaults)
{
    // Only m_bCenterWindow, m_bRequireHardware and m_bTopmost start true. The aspect ratio
    // defaults to 0 over 1, so the denominator is never zero by default even though the numerator
    // is.
    const CGraphics::CParams params;
    EXPECT_EQ(params.m_nWindowX, 0);
    EXPECT_EQ(params.m_nWidth, 0);
    EXPECT_EQ(params.m_nColorBits, 0);
    EXPECT_EQ(params.m_nRefreshRate, 0);
    EXPECT_FALSE(params.m_bFullScreen);
    EXPECT_FALSE(params.m_bVerticalSync);
    EXPECT_FALSE(params.m_bKeepPosition);
    EXPECT_TRUE(params.m_bCenterWindow);
    EXPECT_TRUE(params.m_bRequireHardware);
    EXPECT_FALSE(params.m_bForceFullScreen);
    EXPECT_FALSE(params.m_bForceWindowed);
    EXPECT_TRUE(params.m_bTopmost);
    EXPECT_EQ(params.m_nAspectNumerator, 0);
    EXPECT_EQ(params.m_nAspectDenominator, 1);
    EXPECT_EQ(params.m_Viewport, Engine::Geometry::CRect(0, 0, 0, 0));
    EXPECT_FALSE(params.m_bPillarBoxed);

    // Assigning over an existing default object, not copy-constructing, checks that assignment
    // carries m_Viewport and m_bPillarBoxed along with the size set by WindowParams.
    CGraphics::CParams copy;
    CGraphics::CParams changed = GraphicsTest::WindowParams(640, 480);
    changed.m_bPillarBoxed = true;
    changed.m_Viewport = Engine::Geometry::CRect(1, 2, 3, 4);
    copy = changed;
    EXPECT_EQ(copy.m_nWidth, 640);
    EXPECT_TRUE(copy.m_bPillarBoxed);
    EXPECT_EQ(copy.m_Viewport, changed.m_Viewport);
}

TEST(VideoMemory, ReportsKeepTheLargestKnownFigure)
{
    CRecordingGraphics graphics;
    // Reporting before SetVideoMemoryRecord must not fail. The later check for
    // VIDEO_MEMORY_UNKNOWN shows that this 64 reached no record.
    graphics.ReportTotalVideoMemory(64); // no record: nothing to write into
    SVideoMemory memory;
    graphics.SetVideoMemoryRecord(&memory);

    // The total is a running maximum that ignores zero. 0 leaves VIDEO_MEMORY_UNKNOWN, then 64 and
    // 32 leave 64, and 128 raises it to 128.
    graphics.ReportTotalVideoMemory(0);
    EXPECT_EQ(memory.m_nTotal, VIDEO_MEMORY_UNKNOWN) << "zero is no figure";
    graphics.ReportTotalVideoMemory(64);
    graphics.ReportTotalVideoMemory(32);
    EXPECT_EQ(memory.m_nTotal, 64u);
    graphics.ReportTotalVideoMemory(128);
    EXPECT_EQ(memory.m_nTotal, 128u);

    // The free figure follows a different rule. The first report is taken even when it is 0,
    // VIDEO_MEMORY_UNKNOWN never overwrites it, and later reports keep the larger value, so 48
    // then 16 leaves 48.
    graphics.ReportFreeVideoMemory(0);
    EXPECT_EQ(memory.m_nFree, 0u) << "the first figure is taken whatever it is";
    graphics.ReportFreeVideoMemory(VIDEO_MEMORY_UNKNOWN);
    EXPECT_EQ(memory.m_nFree, 0u) << "an unknown figure never replaces a known one";
    graphics.ReportFreeVideoMemory(48);
    graphics.ReportFreeVideoMemory(16);
    EXPECT_EQ(memory.m_nFree, 48u);
}

TEST(GraphicsBase, MatricesAndOffsetsOfTheBase)
{
    CRecordingGraphics graphics;
    // Filling with 7 means the all-zero check proves that GetProjectionMatrix writes every one of
    // the 16 entries.
    float projection[16];
    for (float& value : projection)
        value = 7.0f;
    graphics.GetProjectionMatrix(projection);
    for (float value : projection)
        EXPECT_EQ(value, 0.0f);

    // The view matrix has 3 rows of 4 and starts as identity: 1 where row equals column, otherwise
    // 0.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(graphics.ViewMatrix()[row][column], row == column ? 1.0f : 0.0f);
    float matrix[12];
    for (int i = 0; i < 12; ++i)
        matrix[i] = float(i + 1);
    // The 12 floats 1 to 12 are read row by row. Row 1, column 2 is index 6, which holds 7. Row 2,
    // column 3 is index 11, which holds 12.
    graphics.SetViewMatrix(matrix);
    graphics.SetWorldMatrix(matrix);
    EXPECT_EQ(graphics.ViewMatrix()[1][2], 7.0f);
    EXPECT_EQ(graphics.WorldMatrix()[2][3], 12.0f);

    // Presetting both to 3 means the zero checks prove that the base writes both outputs.
    float x = 3.0f, y = 3.0f;
    graphics.GetPixelCenterOffset(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(graphics.GetGlobalAlpha(), 1.0f);
    EXPECT_TRUE(graphics.GetSpriteTransform().m_bIdentity);
    EXPECT_EQ(graphics.GetClearColor(), Engine::CColor(0.0f, 0.0f, 0.0f, 0.0f));
}

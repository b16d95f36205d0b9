// The curve and history renderers on a real context: what a fresh view shows, where the line,
// the band and the live level land, and which history layers are drawn in which colour.
#include <gtest/gtest.h>

#include "GlTestWindow.h"
#include "gl/CurveShaderRenderer.h"
#include "gl/HistoryGraphRenderer.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
constexpr int width = GlTestWindow::width, height = GlTestWindow::height;
// A square view: with the full window, level v sits at x = (v + 84) / 84 * 80 and y = 80 - x.
const juce::Rectangle<int> square { 0, 0, 80, 80 };

bool isInked (const Framebuffer& frame, int x, int y) { return frame.rgbAt (x, y) != std::array<int, 3> {}; }

CurveLut flatAt (float outputDb)
{
    CurveLut table;
    table.levels.fill (outputDb);
    return table;
}

class CurveRenderers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = std::make_unique<GlTestWindow>();
        curve = std::make_unique<CurveShaderRenderer>();
        history = std::make_unique<HistoryGraphRenderer> (0);
        ASSERT_TRUE (window->run (
            [] (juce::OpenGLContext& context)
            {
                curve->create (context);
                history->create (context);
            }));
    }

    static void TearDownTestSuite()
    {
        EXPECT_TRUE (window->run (
            [] (juce::OpenGLContext&)
            {
                curve->release();
                history->release();
            }));
        curve.reset();
        history.reset();
        window.reset();
    }

    static Framebuffer drawn (std::function<void()> draw)
    {
        Framebuffer frame;
        EXPECT_TRUE (window->run (
            [&] (juce::OpenGLContext&)
            {
                GlTestWindow::beginFrame();
                draw();
                frame = GlTestWindow::readBack();
            }));
        return frame;
    }

    static void showTable (const CurveLut& table)
    {
        pending.set (table);
        EXPECT_TRUE (window->run ([] (juce::OpenGLContext&) { curve->upload (pending); }));
    }

    static inline std::unique_ptr<GlTestWindow> window;
    static inline std::unique_ptr<CurveShaderRenderer> curve;
    static inline std::unique_ptr<HistoryGraphRenderer> history;
    static inline PendingCurveLut pending;
};
} // namespace

TEST_F (CurveRenderers, AFreshViewShowsTheDiagonal)
{
    bool complete = false;
    ASSERT_TRUE (window->run ([&] (juce::OpenGLContext&) { complete = curve->isComplete() && history->isComplete(); }));
    ASSERT_TRUE (complete);

    PendingCurveLut fresh;
    fresh.installIdentityUnlessSet();
    ASSERT_TRUE (window->run ([&] (juce::OpenGLContext&) { curve->upload (fresh); }));
    curve->setWindow ({});
    const auto frame = drawn ([] { curve->drawCurveLine (square, width, height, 2.6f, 0xffffffff); });
    for (const auto x : { 10, 40, 70 })
        EXPECT_TRUE (isInked (frame, x, 79 - x)) << x;
    for (const auto x : { 10, 40 })
        EXPECT_FALSE (isInked (frame, x, 59 - x)) << x;
    EXPECT_FALSE (isInked (frame, 120, 40)); // nothing beyond the view
}

TEST_F (CurveRenderers, TheLineFollowsTheCurveAndTheBandLiesBetweenItAndTheDiagonal)
{
    showTable (flatAt (-42.0f)); // output -42 dB everywhere: a level line at y 40
    curve->setWindow ({});
    const auto line = drawn ([] { curve->drawCurveLine (square, width, height, 2.6f, 0xffffffff); });
    EXPECT_TRUE (isInked (line, 10, 40));
    EXPECT_TRUE (isInked (line, 70, 40));
    EXPECT_FALSE (isInked (line, 10, 30));

    const auto fill = drawn ([] { curve->drawCurveFill (square, width, height); });
    EXPECT_TRUE (isInked (fill, 10, 60));  // left: between the curve above and the diagonal below
    EXPECT_FALSE (isInked (fill, 10, 20)); // above the curve
    EXPECT_TRUE (isInked (fill, 70, 25));  // right: the diagonal above, the curve below
    EXPECT_FALSE (isInked (fill, 70, 60));

    // A window that leaves the curve below its bottom: the band is held to the view.
    curve->setWindow (makeViewWindow (-30.0f, 0.0f));
    const auto clipped = drawn ([] { curve->drawCurveFill (square, width, height); });
    EXPECT_TRUE (isInked (clipped, 40, 78));
    EXPECT_FALSE (isInked (clipped, 100, 60));

    // An output axis shifted against the input: -52.5 .. -10.5 dB up, so -42 dB sits a quarter up.
    curve->setWindow (viewWindowThrough (42.0f, -84.0f, 0.0f, -52.5f, 0.0f));
    const auto shifted = drawn ([] { curve->drawCurveLine (square, width, height, 2.6f, 0xffffffff); });
    EXPECT_TRUE (isInked (shifted, 10, 60));
    EXPECT_TRUE (isInked (shifted, 70, 60));
    EXPECT_FALSE (isInked (shifted, 10, 40));
}

TEST_F (CurveRenderers, TheLiveLevelDrawsInsideTheWindowOnlyEdgeIncluded)
{
    showTable (CurveLut::identity());
    curve->setWindow (makeViewWindow (-60.0f, -12.0f));
    const auto live = [] (float db)
    { return drawn ([db] { curve->drawLiveIndicator (square, width, height, db, 0xffffffff, 1.0f); }); };

    const auto blank = drawn ([] {});
    EXPECT_EQ (live (-70.0f).rgba, blank.rgba);
    EXPECT_EQ (live (-6.0f).rgba, blank.rgba);
    EXPECT_NE (live (-12.0f).rgba, blank.rgba);
    // -36 dB, half way: the glow sits on the curve, which is the diagonal here.
    EXPECT_TRUE (isInked (live (-36.0f), 40, 40));
}

TEST_F (CurveRenderers, HistoryLayersFollowTheInputAndGreyWhileBypassed)
{
    AnalysisFrame frame;
    frame.values[AnalysisFrame::stereoLevel0] = 0.5f;  // -6 dB: nearly across the view
    frame.values[AnalysisFrame::stereoLevel1] = 0.01f; // -40 dB: half way
    for (int i = 0; i < LevelHistory::length; ++i)
        history->push (frame, false);

    const auto draw = [] (int channels, bool dimmed)
    {
        return drawn (
            [=]
            {
                juce::RectangleList<int> changed;
                history->prepare (square, {}, channels, dimmed, changed);
                history->draw (width, height, nullptr);
            });
    };

    const auto stereo = draw (2, false);
    const auto red = stereo.rgbAt (20, 10);
    EXPECT_GT (red[0], 2 * red[1]);
    EXPECT_TRUE (isInked (stereo, 70, 10));
    EXPECT_FALSE (isInked (stereo, 78, 10));

    const auto mono = draw (1, false);
    EXPECT_GT (mono.rgbAt (20, 10)[0], red[0]); // one layer, raised above what two give together
    // The second channel reaches x 42: without it the fill is one colour up to the first's edge.
    EXPECT_NE (stereo.rgbAt (30, 10), stereo.rgbAt (60, 10));
    EXPECT_EQ (mono.rgbAt (30, 10), mono.rgbAt (60, 10));

    const auto grey = draw (2, true).rgbAt (20, 10);
    EXPECT_GT (grey[0], 0);
    EXPECT_LE (std::abs (grey[0] - grey[2]), 3);

    EXPECT_GT (stereo.rgbAt (20, 5)[0], stereo.rgbAt (20, 75)[0]); // fading towards the past
    EXPECT_FALSE (isInked (draw (0, false), 20, 10));

    history->reset();
    EXPECT_FALSE (isInked (draw (2, false), 20, 10));
}

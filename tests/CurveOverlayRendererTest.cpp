// The curve view's overlay on a real context: the grid, nodes and readout land where the
// layout puts them, and hovering cannot pile up text textures.
#include <gtest/gtest.h>

#include <cstring>

#include "GlTestWindow.h"
#include "gl/CurveOverlayRenderer.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
constexpr int width = GlTestWindow::width, height = GlTestWindow::height;
const juce::Rectangle<int> wholeWindow { 0, 0, width, height };

bool isInked (const Framebuffer& frame, int x, int y) { return frame.rgbAt (x, y) != std::array<int, 3> {}; }

bool differsAt (const Framebuffer& a, const Framebuffer& b, int x, int y) { return a.rgbAt (x, y) != b.rgbAt (x, y); }

bool samePixels (const Framebuffer& a, const Framebuffer& b)
{
    return a.rgba.size() == b.rgba.size() && std::memcmp (a.rgba.data(), b.rgba.data(), a.rgba.size()) == 0;
}

// The inked pixels along a row or a column, to see which lines cross it.
std::vector<int> inkedColumns (const Framebuffer& frame, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < frame.width; ++x)
        if (isInked (frame, x, y))
            xs.push_back (x);
    return xs;
}

std::vector<int> inkedRows (const Framebuffer& frame, int x)
{
    std::vector<int> ys;
    for (int y = 0; y < frame.height; ++y)
        if (isInked (frame, x, y))
            ys.push_back (y);
    return ys;
}

// A line on a pixel boundary lights the pixel on one side of it, whichever the rasteriser picks.
::testing::AssertionResult isOneLineAt (const std::vector<int>& inked, int boundary)
{
    if (inked.size() == 1 && (inked[0] == boundary - 1 || inked[0] == boundary))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "inked at";
    for (auto i : inked)
        failure << " " << i;
    return failure << ", expected one of " << boundary - 1 << " and " << boundary;
}

CurveOverlayState readoutAt (float inDb, float outDb)
{
    CurveOverlayState state;
    state.readout.visible = state.readout.textShown = true;
    state.readout.inDb = inDb;
    state.readout.outDb = outDb;
    state.readout.deltaDb = outDb - inDb;
    return state;
}

class CurveOverlay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = std::make_unique<GlTestWindow>();
        renderer = std::make_unique<CurveOverlayRenderer>();
        ASSERT_TRUE (window->run ([] (juce::OpenGLContext& context) { renderer->create (context); }));
    }

    static void TearDownTestSuite()
    {
        EXPECT_TRUE (window->run ([] (juce::OpenGLContext&) { renderer->release(); }));
        renderer.reset();
        window.reset();
    }

    static void drawInto (const CurveOverlayState& state, juce::Rectangle<int> area = wholeWindow)
    {
        GlTestWindow::beginFrame();
        renderer->draw (state, area, 1.0f, width, height);
    }

    static Framebuffer drawn (const CurveOverlayState& state, juce::Rectangle<int> area = wholeWindow)
    {
        Framebuffer frame;
        EXPECT_TRUE (window->run (
            [&] (juce::OpenGLContext&)
            {
                drawInto (state, area);
                frame = GlTestWindow::readBack();
            }));
        return frame;
    }

    static inline std::unique_ptr<GlTestWindow> window;
    static inline std::unique_ptr<CurveOverlayRenderer> renderer;
};
} // namespace

TEST_F (CurveOverlay, ATwelveDbWindowDrawsALineEveryThreeDbAndNoneThroughTheSoloBadge)
{
    bool complete = false;
    ASSERT_TRUE (window->run ([&complete] (juce::OpenGLContext&) { complete = renderer->isComplete(); }));
    ASSERT_TRUE (complete);

    // -30 .. -18 dB: lines at -27, -24 and -21 dB, a quarter of the way apart.
    CurveOverlayState state;
    state.window = { -30.0f, -18.0f };
    const auto frame = drawn (state);
    const auto within = [] (std::vector<int> inked, int from, int to)
    {
        std::erase_if (inked, [&] (int i) { return i < from || i > to; });
        return inked;
    };
    // Right of the labels on the left, above the labels along the foot.
    EXPECT_TRUE (isOneLineAt (within (inkedColumns (frame, 10), 50, 100), width / 2));
    EXPECT_TRUE (isOneLineAt (within (inkedColumns (frame, 10), 100, 150), width * 3 / 4));
    EXPECT_TRUE (isOneLineAt (within (inkedRows (frame, 150), 10, 30), height / 4));
    EXPECT_TRUE (isOneLineAt (within (inkedRows (frame, 150), 30, 50), height / 2));

    // The badge at (52, 14) keeps the lines at x 80 and y 20 out of its area.
    state.solo.visible = true;
    state.solo.opacity = 0.0f; // not drawn, so only the lines could ink it
    state.solo.rect = { 52.0f, 14.0f, 58.0f, 22.0f };
    const auto withBadge = drawn (state);
    EXPECT_TRUE (within (inkedColumns (withBadge, 25), 52, 110).empty());
    EXPECT_TRUE (within (inkedRows (withBadge, 80), 14, 36).empty());
    EXPECT_TRUE (isOneLineAt (within (inkedRows (withBadge, 150), 10, 30), height / 4));
}

TEST_F (CurveOverlay, NodesAreDrawnExceptTheAnchorAndTheZeroDbNodeIsNoLargerThanTheOthers)
{
    // In the area (10, 10, 140, 60) with the full window: x = 10 + (v + 84) / 84 * 140 and
    // y = 70 - (v + 84) / 84 * 60.
    const juce::Rectangle<int> area { 10, 10, 140, 60 };
    CurveOverlayState state;
    const auto bare = drawn (state, area);
    state.nodes = { { -42.0f, -42.0f }, { -63.0f, -63.0f }, { 0.0f, -21.0f } };
    const auto withNodes = drawn (state, area);

    EXPECT_FALSE (differsAt (bare, withNodes, 80, 40)); // the anchor
    EXPECT_TRUE (differsAt (bare, withNodes, 45, 55));  // an ordinary node ...
    EXPECT_FALSE (differsAt (bare, withNodes, 55, 55)); // ... 4 px across
    EXPECT_TRUE (differsAt (bare, withNodes, 148, 25));  // the 0 dB node, on the right edge ...
    EXPECT_FALSE (differsAt (bare, withNodes, 140, 25)); // ... is as small as the others
    EXPECT_FALSE (differsAt (bare, withNodes, 148, 40));
}

TEST_F (CurveOverlay, ReadoutDrawsNothingWhenItsPointFallsOutsideTheArea)
{
    const auto bare = drawn ({});
    EXPECT_TRUE (samePixels (bare, drawn (readoutAt (std::numeric_limits<float>::quiet_NaN(), -12.0f))));

    // At (-42, -21) dB the point is (80, 20); its crosshair runs down to the bottom edge between
    // the grid's lines and above the labels.
    const auto shown = drawn (readoutAt (-42.0f, -21.0f));
    EXPECT_FALSE (isInked (bare, 79, 50) || isInked (bare, 80, 50));
    EXPECT_TRUE (isInked (shown, 79, 50) || isInked (shown, 80, 50));
    EXPECT_FALSE (isInked (shown, 75, 50));
}

TEST_F (CurveOverlay, HoveringManyReadoutsKeepsTheTextCacheBoundedAndTheLabelsIntact)
{
    CurveOverlayState labelled;
    labelled.centreText = "MID";
    const auto before = drawn (labelled);

    int mostCached = 0;
    ASSERT_TRUE (window->run (
        [&] (juce::OpenGLContext&)
        {
            for (int i = 0; i < 300; ++i)
            {
                auto state = readoutAt (-80.0f + 0.25f * (float) i, -40.0f);
                state.centreText = labelled.centreText;
                drawInto (state);
                mostCached = std::max (mostCached, renderer->cachedTextCount());
            }
        }));
    EXPECT_EQ (mostCached, TextTextureCache::maximumSize);

    // Grid labels and the watermark, used every frame, are still there and still draw the same.
    EXPECT_TRUE (samePixels (before, drawn (labelled)));
}

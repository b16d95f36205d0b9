// The GL drawing kit and the GL-drawn segmented control on a real context (Mesa's software
// renderer under Xvfb when there is no display): every program compiles, the primitives land
// where and in the colour asked, and the guards keep invisible draws off the screen.
#include <gtest/gtest.h>

#include "GlTestWindow.h"
#include "gl/GlHelpers.h"
#include "gl/GlShapeKit.h"
#include "gl/GradientRenderer.h"
#include "gl/ImageQuadRenderer.h"
#include "gl/MaskedRoundedRectRenderer.h"
#include "gl/MeterBarRenderer.h"
#include "ui/controls/GlSegmentedControl.h"

// Last, so that its macros (None, Bool, Status...) cannot reach the headers above.

using namespace tessival;
using namespace tessival::test;

namespace
{
using Rgb = std::array<int, 3>;
// The colour of pixels no draw touched after beginFrame; most tests below check untouched spots
// against it.
constexpr Rgb black { 0, 0, 0 };

::testing::AssertionResult closeTo (Rgb actual, Rgb expected, int tolerance = 2)
{
    // Each channel may differ by `tolerance`, which absorbs rounding from blending and software
    // rasterising. Returning an AssertionResult makes a failure print both triples.
    for (size_t i = 0; i < 3; ++i)
        if (std::abs (actual[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << "), expected (" << expected[0]
                   << ", " << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

class GlKit : public ::testing::Test
{
protected:
    // One GL window is shared by every test in the suite: it is made before the first test and
    // destroyed after the last.
    static void SetUpTestSuite()
    {
        window = std::make_unique<GlTestWindow>();
    }

    static void TearDownTestSuite() { window.reset(); }

    // Runs a test body on the GL thread with a kit whose viewport is the window.
    static void withKit (std::function<void (juce::OpenGLContext&, GlShapeKit&)> body)
    {
        // The body is captured by reference, so run must have finished calling it before withKit
        // returns. A false result from run fails the test.
        ASSERT_TRUE (window->run (
            [&body] (juce::OpenGLContext& context)
            {
                // A fresh kit each time, released before the lambda ends, so no GL object outlives
                // the test that made it.
                GlShapeKit kit;
                kit.create (context);
                kit.setViewport (GlTestWindow::width, GlTestWindow::height);
                // The frame starts after the viewport is set, so every body draws onto a blank
                // window.
                GlTestWindow::beginFrame();
                body (context, kit);
                kit.release();
            }));
    }

    static inline std::unique_ptr<GlTestWindow> window;
};
} // namespace

TEST_F (GlKit, EveryProgramCompilesAndDrawsWithoutGlErrors)
{
    bool ready = false;
    // Starts at -1, so the check below fails if the lambda never ran.
    int errors = -1;
    ASSERT_TRUE (window->run (
        [&] (juce::OpenGLContext& context)
        {
            // Clears errors left by earlier work, so the count below covers only this test's
            // calls.
            drainGlErrors();
            GlShapeKit kit;
            GlTextDrawer text;
            GradientRenderer gradient;
            ImageQuadRenderer images;
            MaskedRoundedRectRenderer masked;
            kit.create (context);
            text.create (context);
            gradient.create (context);
            images.create (context);
            masked.create (context);
            // Every one of the five renderers must report itself ready.
            ready = kit.isComplete() && text.isReady() && gradient.isReady() && images.isReady() && masked.isReady();

            kit.setViewport (GlTestWindow::width, GlTestWindow::height);
            text.setViewport (GlTestWindow::width, GlTestWindow::height);
            GlTestWindow::beginFrame();
            // Each program draws at least once, so a shader that compiled but fails when used
            // still shows up as a GL error.
            gradient.draw (0xff000000, 0xff360b28);
            const std::array<juce::Point<float>, 4> lines { { { 0, 0 }, { 50, 50 }, { 10, 0 }, { 10, 40 } } };
            kit.drawLineList (lines, 0x80ffffff, 3.0f);
            kit.fillRoundedRect ({ 5, 5, 40, 20 }, 6, 0xffff0000);
            kit.strokeRoundedRect ({ 5, 5, 40, 20 }, 6, 2, 0xff00ff00);
            kit.drawThickSegment ({ 0, 70 }, { 150, 60 }, 3, 0xff0000ff);
            kit.drawDisc ({ 0.5f, 0.0f }, 8, { 0xffffffff, 0xff808080, 0xe6ffffff, 1.5f, 1.0f, 0.18f });
            kit.drawText ("In: -12.0 dB", 60, 10, 12.5f, 0xb8ffffff);
            text.drawText ("0", 100, 40, 13, 0xe6ffffff);
            masked.stroke ({ 80, 10, 60, 20 }, 10, 1.5f, 0xffffffff, GlTestWindow::width, GlTestWindow::height,
                           RoundedRectMask { { 80, 10, 30, 20 }, 10 });
            // Counted after every draw but before release, so errors raised while freeing
            // resources are not counted.
            errors = drainGlErrors();

            kit.release();
            text.release();
            gradient.release();
            images.release();
            masked.release();
        }));
    EXPECT_TRUE (ready);
    EXPECT_EQ (errors, 0);
}

TEST_F (GlKit, GradientRunsFromTheTopColourToTheBottomColour)
{
    Framebuffer frame;
    ASSERT_TRUE (window->run (
        [&] (juce::OpenGLContext& context)
        {
            GradientRenderer gradient;
            gradient.create (context);
            GlTestWindow::beginFrame();
            gradient.draw (0xff102030, 0xff360b28);
            frame = GlTestWindow::readBack();
            gradient.release();
        }));
    // Top row, bottom row, then the middle row at the integer mean of the two colours: (0x10 +
    // 0x36) / 2 = 0x23, (0x20 + 0x0b) / 2 = 21, (0x30 + 0x28) / 2 = 44.
    EXPECT_TRUE (closeTo (frame.rgbAt (80, 0), { 0x10, 0x20, 0x30 }));
    EXPECT_TRUE (closeTo (frame.rgbAt (80, GlTestWindow::height - 1), { 0x36, 0x0b, 0x28 }));
    EXPECT_TRUE (closeTo (frame.rgbAt (80, GlTestWindow::height / 2),
                          { (0x10 + 0x36) / 2, (0x20 + 0x0b) / 2, (0x30 + 0x28) / 2 }));
}

TEST_F (GlKit, RoundedRectWithRadiusBeyondHalfItsHeightIsAPill)
{
    Framebuffer frame;
    withKit (
        [&] (juce::OpenGLContext&, GlShapeKit& kit)
        {
            // The rectangle spans 20..120 by 20..50; a radius of 500 must come out as half the
            // height, 15.
            kit.fillRoundedRect ({ 20, 20, 100, 30 }, 500, 0xff20c040);
            frame = GlTestWindow::readBack();
        });
    EXPECT_EQ (frame.rgbAt (20, 20), black);
    EXPECT_EQ (frame.rgbAt (119, 49), black);
    EXPECT_TRUE (closeTo (frame.rgbAt (70, 35), { 0x20, 0xc0, 0x40 }, 1));
    // The ends are half circles of radius 15: on the centre line the pill reaches the edge.
    EXPECT_TRUE (closeTo (frame.rgbAt (22, 35), { 0x20, 0xc0, 0x40 }, 1));
    // (22, 22) lies about 18.4 px from the left end's centre (35, 35), outside the radius of 15.
    // (22, 35) lies 13 px from it, inside.
    EXPECT_EQ (frame.rgbAt (22, 22), black);
}

TEST_F (GlKit, InvisibleDrawsLeaveThePixelsAlone)
{
    Framebuffer frame;
    float shortLength = -1.0f;
    // Starts valid, so the check below proves that textTexture replaced it with an invalid
    // texture.
    TextTexture emptyText { 1, 1, 1 };
    withKit (
        [&] (juce::OpenGLContext&, GlShapeKit& kit)
        {
            // Zero width, negative height, fully transparent colours, a segment far shorter than a
            // pixel, zero thickness, an empty line list and empty text. None of them may touch a
            // pixel.
            kit.fillRoundedRect ({ 10, 10, 0, 20 }, 4, 0xffffffff);
            kit.fillRoundedRect ({ 10, 10, 20, -1 }, 4, 0xffffffff);
            kit.strokeRoundedRect ({ 10, 10, 40, 20 }, 4, 2, 0x00ffffff);
            kit.fillRoundedRect ({ 10, 10, 40, 20 }, 4, 0x00ffffff);
            shortLength = kit.drawThickSegment ({ 30, 30 }, { 30.0005f, 30 }, 10, 0xffffffff);
            kit.drawThickSegment ({ 10, 30 }, { 90, 30 }, 0, 0xffffffff);
            kit.drawThickSegment ({ 10, 30 }, { 90, 30 }, 10, 0x00ffffff);
            kit.drawLineList ({}, 0xffffffff, 2);
            kit.drawText ({}, 10, 10, 13, 0xffffffff);
            emptyText = kit.textTexture ({}, 13);
            frame = GlTestWindow::readBack();
        });
    EXPECT_TRUE (frame.isUniform (black));
    // The length is still returned even though nothing is drawn.
    EXPECT_NEAR (shortLength, 0.0005f, 1e-6f);
    EXPECT_FALSE (emptyText.isValid());
}

TEST_F (GlKit, SegmentsAndDiscsLandWhereAsked)
{
    Framebuffer frame;
    float length = 0.0f;
    withKit (
        [&] (juce::OpenGLContext&, GlShapeKit& kit)
        {
            length = kit.drawThickSegment ({ 10, 20 }, { 70, 20 }, 4, 0xffff0000);
            // Centre at pixel (120, 40); the disc reaches radius + AA + 1 = 12 px.
            kit.drawDisc ({ 0.5f, 0.0f }, 10, { 0xff00ff00, 0xff00ff00, 0, 0.0f, 1.0f, 0.0f });
            frame = GlTestWindow::readBack();
        });
    // 70 - 10 = 60 px along x.
    EXPECT_FLOAT_EQ (length, 60.0f);
    // (40, 19) lies within half the 4 px thickness of the line at y 20, while (40, 24) lies beyond
    // it.
    EXPECT_TRUE (closeTo (frame.rgbAt (40, 19), { 255, 0, 0 }, 0));
    EXPECT_EQ (frame.rgbAt (40, 24), black);
    EXPECT_TRUE (closeTo (frame.rgbAt (120, 40), { 0, 255, 0 }, 0));
    // 7 px from the centre lies inside the radius of 10. 14 px lies beyond the 12 px the disc
    // reaches.
    EXPECT_TRUE (closeTo (frame.rgbAt (127, 40), { 0, 255, 0 }, 0));
    EXPECT_EQ (frame.rgbAt (134, 40), black);
}

TEST_F (GlKit, APolylineDrawsExactlyItsSegments)
{
    // Translucent and bent back on itself, so that overlaps and joints would show any difference.
    const std::array<juce::Point<float>, 5> points { { { 10, 60 }, { 50, 20 }, { 50, 20.0005f }, { 90, 60 }, { 40, 40 } } };
    Framebuffer polyline, segments;
    withKit (
        [&] (juce::OpenGLContext&, GlShapeKit& kit)
        {
            kit.drawThickPolyline (points, 6, 0x80ffa040);
            polyline = GlTestWindow::readBack();
            // Clears the frame before the second pass, so the two read-backs are compared from the
            // same blank start.
            GlTestWindow::beginFrame();
            for (std::size_t i = 1; i < points.size(); ++i)
                kit.drawThickSegment (points[i - 1], points[i], 6, 0x80ffa040);
            segments = GlTestWindow::readBack();
        });
    // Rules out two blank frames passing the equality below.
    EXPECT_FALSE (polyline.isUniform (black));
    EXPECT_EQ (polyline.rgba, segments.rgba);
}

TEST_F (GlKit, TextTexturesCarryTheirMarginAndLeaveWithAScaleChange)
{
    TextTexture one, doubled;
    int cachedBefore = 0, cachedAfterTinyChange = 0, cachedAfterChange = 0;
    bool inked = false;
    withKit (
        [&] (juce::OpenGLContext&, GlShapeKit& kit)
        {
            one = kit.textTexture ("W", 1);
            // The second request for the same text and size must come from the cache, leaving one
            // entry.
            kit.textTexture ("W", 1);
            cachedBefore = kit.cachedTextCount();
            // A scale change this small keeps the cache. The change to 2.0 empties it, and text
            // made afterwards is twice the size with a doubled margin.
            kit.setScale (1.0009f);
            cachedAfterTinyChange = kit.cachedTextCount();
            kit.setScale (2.0f);
            cachedAfterChange = kit.cachedTextCount();
            doubled = kit.textTexture ("W", 1);

            // Back to scale 1, so the drawn "W" checks that text still inks after the cache was
            // emptied.
            kit.setScale (1.0f);
            kit.drawText ("W", 10, 10, 20, 0xffffffff);
            const auto frame = GlTestWindow::readBack();
            inked = ! frame.isUniform (black);
        });
    // One pixel of text plus a margin of round (4 * scale) on every side.
    EXPECT_GE (one.width, 1 + 2 * 4);
    EXPECT_GE (one.height, 1 + 2 * 4);
    EXPECT_GE (doubled.height, 2 + 2 * 8);
    EXPECT_EQ (cachedBefore, 1);
    EXPECT_EQ (cachedAfterTinyChange, 1);
    EXPECT_EQ (cachedAfterChange, 0);
    EXPECT_TRUE (inked);
}

TEST_F (GlKit, ImagesStayUpright)
{
    Framebuffer frame;
    ASSERT_TRUE (window->run (
        [&] (juce::OpenGLContext& context)
        {
            // Top half red, bottom half blue. Drawn into 10..50 by 10..50, row 15 falls in the top
            // half and row 45 in the bottom half.
            juce::Image image (juce::Image::ARGB, 8, 8, true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colours::blue);
                g.setColour (juce::Colours::red);
                g.fillRect (0, 0, 8, 4);
            }
            juce::OpenGLTexture texture;
            texture.loadImage (image);
            ImageQuadRenderer images;
            images.create (context);
            GlTestWindow::beginFrame();
            images.drawPremultiplied (texture.getTextureID(), { 10, 10, 40, 40 }, GlTestWindow::width,
                                      GlTestWindow::height);
            // Tint alpha 0.5 over black halves each channel: 255 becomes about 128.
            images.drawTinted (texture.getTextureID(), { 60, 10, 40, 40 }, GlTestWindow::width, GlTestWindow::height,
                               { 1.0f, 1.0f, 1.0f, 0.5f });
            frame = GlTestWindow::readBack();
            images.release();
            texture.release();
        }));
    EXPECT_TRUE (closeTo (frame.rgbAt (30, 15), { 255, 0, 0 }));
    EXPECT_TRUE (closeTo (frame.rgbAt (30, 45), { 0, 0, 255 }));
    EXPECT_TRUE (closeTo (frame.rgbAt (80, 15), { 128, 0, 0 }));
    EXPECT_TRUE (closeTo (frame.rgbAt (80, 45), { 0, 0, 128 }));
    // (5, 5) lies outside both quads.
    EXPECT_EQ (frame.rgbAt (5, 5), black);
}

TEST_F (GlKit, SegmentedControlFillsTheSelectedSegmentAndTheDots)
{
    GlSegmentedControl control;
    control.setItems ({ "Stereo", "Mid", "Side" });
    // Selects the middle segment. The second argument is passed as false.
    control.select (1, false);
    // Labels invisible, so that the segment centres show the fills alone.
    control.setTextColours (juce::Colours::transparentBlack, juce::Colours::transparentBlack);
    control.setBounds ({ 10, 40, 120, 30 });
    GlSegmentedControl::Dots dots;
    dots.visible = true;
    dots.opacity = 1.0f;
    dots.on = { true, false, true };
    control.setDots (dots);

    const auto drawControl = [&control]
    {
        Framebuffer frame;
        EXPECT_TRUE (window->run (
            [&] (juce::OpenGLContext& context)
            {
                GlTestWindow::beginFrame();
                control.draw (context, GlTestWindow::width, GlTestWindow::height, 1.0f, 8.0f, { 10, 10 });
                frame = GlTestWindow::readBack();
            }));
        return frame;
    };

    const auto frame = drawControl();
    // Inside the region the control spans (2, 32) .. (118, 58); segments are 116 / 3 px wide.
    const auto segment = 116.0f / 3.0f;
    // 116 / 3 is about 38.67 px per segment, so the centres round to x 21, 60 and 99.
    const auto centreX = [segment] (int i) { return juce::roundToInt (2.0f + segment * ((float) i + 0.5f)); };
    EXPECT_TRUE (closeTo (frame.rgbAt (centreX (1), 45), { 0xff, 0xa5, 0x00 }, 1));
    EXPECT_TRUE (closeTo (frame.rgbAt (centreX (0), 45), { 0x55, 0x55, 0x55 }, 1));
    EXPECT_TRUE (closeTo (frame.rgbAt (centreX (2), 45), { 0x55, 0x55, 0x55 }, 1));
    // Dots 12 px above the segments: on in the selected colour at alpha 0.52, off in black.
    EXPECT_TRUE (closeTo (frame.rgbAt (centreX (0), 20), { 133, 86, 0 }, 2));
    // The middle dot is off and must stay black; y 8 lies above the dots altogether.
    EXPECT_EQ (frame.rgbAt (centreX (1), 20), black);
    EXPECT_EQ (frame.rgbAt (centreX (1), 8), black);

    // New text colours rebuild the labels: white ink appears over the grey segments.
    control.setTextColours (juce::Colours::white, juce::Colours::black);
    const auto labelled = drawControl();
    int inked = 0;
    // Counts pixels left of x 40 in the first segment whose red channel is over 0xa0, above the
    // grey 0x55 fill, so only white label ink counts.
    for (int y = 33; y < 58; ++y)
        for (int x = 3; x < centreX (1) - 20; ++x)
            inked += labelled.rgbAt (x, y)[0] > 0xa0 ? 1 : 0;
    EXPECT_GT (inked, 10);
    // Frees the control's GL resources on the GL thread while the context is still available.
    EXPECT_TRUE (window->run ([&control] (juce::OpenGLContext&) { control.contextClosing(); }));
}

// The window is 160 x 80: a meter over all of it, laid out at that size, one bar per channel.
TEST_F (GlKit, MeterBarsGrowFromTheMidlineByTheirShareOfTheRange)
{
    MeterInfo info;
    info.stereo = true;
    info.range = 12.0f;
    // With a range of 12 dB, -6 dB fills half the bar.
    info.values[stereoGain0] = -6.0f; // half way down
    info.values[stereoGain1] = 30.0f; // beyond the range: a full bar up
    // Lays out the bar rectangles that barX reads back below.
    meterGeometry::layOut (info, GlTestWindow::width, GlTestWindow::height);

    Framebuffer frame;
    ASSERT_TRUE (window->run (
        [&] (juce::OpenGLContext& context)
        {
            MeterBarRenderer meter;
            meter.create (context);
            GlTestWindow::beginFrame();
            const juce::Rectangle<int> area { 0, 0, GlTestWindow::width, GlTestWindow::height };
            meter.drawBackground (area, false, GlTestWindow::width, GlTestWindow::height);
            meter.drawBars (area, info, GlTestWindow::width, GlTestWindow::height, 1.0f);
            frame = GlTestWindow::readBack();
            meter.release();
        }));

    const auto barX = [&info] (int bar) { return info.bars[(std::size_t) bar].getCentreX(); };
    // Red means the red channel exceeds blue by more than 60, which the dark background never
    // reaches.
    const auto isRed = [&frame] (int x, int y) { const auto rgb = frame.rgbAt (x, y); return rgb[0] > rgb[2] + 60; };
    // The scale spans y 30 .. 50, 30 px inside the bars' ends where the L/R/M/S letters sit, 0 dB
    // at y 40. Left bar: from the midline down to -6 dB at y 45, nothing above.
    EXPECT_TRUE (isRed (barX (0), 41));
    EXPECT_TRUE (isRed (barX (0), 44));
    EXPECT_FALSE (isRed (barX (0), 47));
    EXPECT_FALSE (isRed (barX (0), 37));
    // Right bar: clamped to the top of the scale, clear of the letters above it.
    EXPECT_TRUE (isRed (barX (1), 31));
    EXPECT_FALSE (isRed (barX (1), 27));
    EXPECT_FALSE (isRed (barX (1), 42));
    // Mid and side at 0 dB: background only, its gradient from FF360B28 at the top to black.
    EXPECT_TRUE (closeTo (frame.rgbAt (barX (2), 0), { 0x36, 0x0b, 0x28 }, 3));
    EXPECT_TRUE (closeTo (frame.rgbAt (barX (2), 79), { 0, 0, 0 }, 3));
}

#pragma once

#include <array>
#include <atomic>

#include <juce_opengl/juce_opengl.h>

#include "gl/GlShapeKit.h"
#include "gl/GlTextDrawer.h"
#include "gl/GradientRenderer.h"
#include "gl/ImageQuadRenderer.h"
#include "gl/MeterBarRenderer.h"
#include "processor/AnalysisFeed.h"

namespace tessival
{
class GlSegmentedControl;

// What the message thread hands the render thread for one frame (editor coordinates, logical px).
struct EditorFrameState
{
    juce::Rectangle<int> glRegion;
    juce::Rectangle<int> uiSizeButton;
    juce::Rectangle<int> meter;
    MeterInfo meterInfo; // in the meter's own coordinates
    int meterLabelBottomStrip = 0;
    bool uiSizeButtonHovered = false;
    juce::Rectangle<int> curveView; // the visible curve view; empty when none is visible
    int visibleCurve = -1;
    bool multiChannelInput = false;
    float physicalPixelScale = 1.0f;
    bool bypassed = false;
};

/*  The editor's drawing, one pass per display refresh on the GL render thread: background,
    the gain-change meter, the UI-size icon and the curve-view frame with the curve selector. Every GL object lives
    between contextCreated and contextClosing. */
class EditorRenderPass
{
public:
    static constexpr juce::uint32 clearColour = 0xff360b28;
    static constexpr juce::uint32 backgroundTop = 0xff000000;
    static constexpr juce::uint32 backgroundBottom = 0xff360b28;
    static constexpr juce::uint32 bypassedBackgroundBottom = 0xff202020;

    void contextCreated (juce::OpenGLContext&);
    void render (juce::OpenGLContext&, const EditorFrameState&, AnalysisFeed&, GlSegmentedControl& curveSelector);
    void contextClosing();

    // A display scale above 1 that the layout has not seen and no request has asked for yet.
    bool wantsRelayout (float renderScale, const EditorFrameState&) const noexcept;
    void relayoutRequested (float renderScale) noexcept { lastRequestedScale = renderScale; }

    // Read by tests and tools from any thread.
    int framesRendered() const noexcept { return frames.load(); }
    int glErrors() const noexcept { return errors.load(); }
    // Wall time spent in render, for benchmarks. With waitForGpu each frame also waits until the
    // GL has drawn it (glFinish), so a software renderer's drawing counts too.
    double renderMilliseconds() const noexcept { return renderMs.load(); }
    void setWaitForGpu (bool shouldWait) noexcept { waitForGpu = shouldWait; }

private:
    void drainAnalysis (AnalysisFeed&) noexcept;
    void drawIcon (juce::OpenGLContext&, const EditorFrameState&, float scale, int viewportWidth, int viewportHeight);
    juce::Rectangle<int> toPhysical (juce::Rectangle<int> area, juce::Rectangle<int> region,
                                     float scale) const noexcept;

    GradientRenderer background;
    MeterBarRenderer meterBars;
    GlTextDrawer meterLabels;
    std::array<GlShapeKit, 3> curveViewKits;
    ImageQuadRenderer images;
    juce::OpenGLTexture iconTexture;
    float iconBuiltForScale = 0.0f;
    bool iconNeedsRebuild = true;
    float lastRequestedScale = 1.0f;

    std::array<AnalysisFrame, AnalysisRing::capacity> drained {};

    std::atomic<int> frames { 0 }, errors { 0 };
    std::atomic<double> renderMs { 0.0 };
    std::atomic<bool> waitForGpu { false };
};
} // namespace tessival

#pragma once

#include <array>
#include <atomic>

#include <juce_opengl/juce_opengl.h>

#include "gl/CurveLut.h"
#include "gl/CurveOverlayRenderer.h"
#include "gl/CurveOverlayState.h"
#include "gl/CurveShaderRenderer.h"
#include "gl/FramePacer.h"
#include "gl/GlTextDrawer.h"
#include "gl/HistoryGraphRenderer.h"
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
    int inputChannels = 2;
    float physicalPixelScale = 1.0f;

    bool bypassed = false;
    bool asymmetric = false;
    int curveEnableMask = 7;
};

// Where a curve view's published data lives: its curve editor's overlay records and curve table.
struct CurveViewSource
{
    CurveOverlayPublication* overlay = nullptr;
    PendingCurveLut* table = nullptr;
};

/*  The editor's drawing, one pass per display refresh on the GL render thread: background,
    the gain-change meter, the UI-size icon and the visible curve view (history, curve, overlay,
    live levels) with the curve selector. Every GL object lives between contextCreated and
    contextClosing; the histories and the paced frames outlive a context re-creation. */
class EditorRenderPass
{
public:
    EditorRenderPass();

    // Message thread, before the context is attached: the three curve views' published data.
    void setCurveViewSources (const std::array<CurveViewSource, 3>& sources) noexcept { viewSources = sources; }
    // Any thread: at the next frame the unread analysis frames are dropped and the display
    // restarts from the feed's latest values (used when audio has stopped).
    void requestDisplayReset() noexcept { displayResetRequested.store (true, std::memory_order_release); }
    // Any thread: the pacer still holds frames due later, or a reset is waiting to be shown.
    bool wantsAnotherFrame() const noexcept
    {
        return framesPending.load (std::memory_order_acquire) || displayResetRequested.load (std::memory_order_acquire);
    }

    static constexpr juce::uint32 clearColour = 0xff360b28;
    static constexpr juce::uint32 backgroundTop = 0xff000000;
    static constexpr juce::uint32 backgroundBottom = 0xff360b28;
    static constexpr juce::uint32 bypassedBackgroundBottom = 0xff202020;
    static constexpr juce::uint32 curveLineColour = 0x66ffffff;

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

    // Where a frame's time goes, summed over frames; measured only while waiting for the GPU.
    enum class Stage
    {
        background,
        meter, // bars, scale, letters and the size icon
        history,
        curve, // fill and line
        overlay,
        live, // the live levels and the curve selector
        count
    };
    static constexpr const char* stageName (Stage stage) noexcept
    {
        constexpr const char* names[] { "background", "meter", "history", "curve", "overlay", "live and selector" };
        return names[(int) stage];
    }
    double stageMilliseconds (Stage stage) const noexcept { return stageMs[(std::size_t) stage].load(); }

private:
    struct CurveView
    {
        explicit CurveView (int index) : history (index) {}

        CurveShaderRenderer curve;
        HistoryGraphRenderer history;
        CurveOverlayRenderer overlay;
        CurveOverlayState overlayCopy; // reused each frame, so copying allocates nothing
    };

    void drainAnalysis (AnalysisFeed&, bool asymmetric);
    void resetDisplay (AnalysisFeed&, bool asymmetric);
    void drawCurveView (juce::OpenGLContext&, const EditorFrameState&, AnalysisFeed&, GlSegmentedControl&, juce::Rectangle<int> areaPx,
                        float scale, int viewportWidth, int viewportHeight);
    void drawLiveLevels (CurveView&, int index, const EditorFrameState&, AnalysisFeed&, juce::Rectangle<int> areaPx,
                         int viewportWidth, int viewportHeight);
    void drawIcon (juce::OpenGLContext&, const EditorFrameState&, float scale, int viewportWidth, int viewportHeight);
    juce::Rectangle<int> toPhysical (juce::Rectangle<int> area, juce::Rectangle<int> region,
                                     float scale) const noexcept;

    GradientRenderer background;
    MeterBarRenderer meterBars;
    GlTextDrawer meterLabels;
    std::array<CurveView, 3> views { CurveView (0), CurveView (1), CurveView (2) };
    std::array<CurveViewSource, 3> viewSources {};
    FramePacer pacer;
    std::atomic<bool> displayResetRequested { false }, framesPending { false };
    ImageQuadRenderer images;
    juce::OpenGLTexture iconTexture;
    float iconBuiltForScale = 0.0f;
    bool iconNeedsRebuild = true;
    float lastRequestedScale = 1.0f;

    std::array<AnalysisFrame, AnalysisRing::capacity> drained {};

    std::atomic<int> frames { 0 }, errors { 0 };
    std::atomic<double> renderMs { 0.0 };
    std::atomic<bool> waitForGpu { false };
    std::array<std::atomic<double>, (std::size_t) Stage::count> stageMs {};
    double lapStartedMs = 0.0;
    // With waitForGpu: what the GL did since the last lap counts to stage.
    void lap (Stage stage);
};
} // namespace tessival

#pragma once

#include <array>
#include <atomic>

#include <juce_opengl/juce_opengl.h>

#include "gl/CurveLut.h"
#include "gl/CurveOverlayRenderer.h"
#include "gl/CurveOverlayState.h"
#include "gl/CurveShaderRenderer.h"
#include "gl/FramePacer.h"
#include "gl/FrameDamage.h"
#include "gl/GlLayer.h"
#include "gl/LayerCompositor.h"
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
    // Any thread: every history holds only levels below what a view shows, as of the last frame.
    bool historiesQuiet() const noexcept { return quietHistories.load (std::memory_order_acquire); }
    // Any thread: the next frame is drawn whole, not only where it changed.
    void redrawWholeFrame() noexcept { wholeFrameRequested.store (true, std::memory_order_release); }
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
    // Wall time spent in render, for benchmarks. Waiting, each frame also waits until the GL has
    // drawn it (glFinish), so a software renderer's drawing counts too; waiting per stage it also
    // waits after each stage, which costs the renderer some overlap but shows where time goes.
    double renderMilliseconds() const noexcept { return renderMs.load(); }
    enum class GpuWait
    {
        none,
        perFrame,
        perStage
    };
    void setGpuWait (GpuWait wait) noexcept { gpuWait = wait; }

    // Where a frame's time goes, summed over frames; measured only while waiting for the GPU.
    enum class Stage
    {
        layers, // what changed of the background, the meter's scale, the curve and the overlay, into textures
        background, // with the meter's scale and the size icon
        meter, // the bars
        history,
        curveAndOverlay,
        live, // the live levels and the curve selector
        count
    };
    static constexpr const char* stageName (Stage stage) noexcept
    {
        constexpr const char* names[] { "layers drawn anew", "background",      "meter bars",
                                        "history",           "curve and overlay", "live and selector" };
        return names[(int) stage];
    }
    // Any thread: frames may draw only what changed (the back buffer outlives the swap).
    bool drawsOnlyChanges() const noexcept { return backBufferKept.load(); }
    // Frames drawn whole rather than only where they changed.
    int wholeFramesRendered() const noexcept { return wholeFrames.load(); }
    double stageMilliseconds (Stage stage) const noexcept { return stageMs[(std::size_t) stage].load(); }

private:
    // What the backdrop shows: the background, the meter's background and scale, the size icon.
    struct BackdropKey
    {
        int viewportWidth = 0, viewportHeight = 0;
        float scale = 0.0f;
        bool bypassed = false;
        juce::Rectangle<int> meter, uiSizeButton;
        bool iconHovered = false, meterAsymmetric = false;
        float meterRange = 0.0f;
        int meterBarCount = 0, meterLabelBottomStrip = 0;
        std::array<juce::Rectangle<int>, 4> meterBars {};
        juce::Rectangle<int> meterLabelColumn;
        bool operator== (const BackdropKey&) const = default;
    };
    // What a curve view's layer shows: the curve's fill and line and the overlay.
    struct CurveLayerKey
    {
        std::uint32_t overlayVersion = 0;
        int tables = -1;
        juce::Rectangle<int> area, visible;
        float scale = 0.0f;
        bool operator== (const CurveLayerKey&) const = default;
    };

    // What a whole frame depends on besides the layers: any change redraws it all.
    struct FrameSignature
    {
        BackdropKey backdrop;
        int curve = -1;
        CurveLayerKey layer;
        bool bypassed = false, asymmetric = false;
        int curveEnableMask = 0, inputChannels = 0;
        bool multiChannelInput = false, historyAsymmetric = false;
        std::uint32_t selectorVersion = 0;
        bool operator== (const FrameSignature&) const = default;
    };

    // One frame's places, in physical px of the viewport.
    struct Frame
    {
        float scale = 1.0f;
        juce::Rectangle<int> viewport, meter, viewArea, visible;
        int curve = -1; // the curve view shown, if any of it is inside the viewport
    };

    struct CurveView
    {
        explicit CurveView (int index) : history (index) {}

        CurveShaderRenderer curve;
        HistoryGraphRenderer history;
        CurveOverlayRenderer overlay;
        CurveOverlayState overlayCopy; // reused each frame, so copying allocates nothing
        GlLayer layer;
        CurveLayerKey layerKey;
    };

    void drainAnalysis (AnalysisFeed&, bool asymmetric);
    void resetDisplay (AnalysisFeed&, bool asymmetric);
    void paintStaleLayers (juce::OpenGLContext&, const EditorFrameState&, const Frame&);
    void paintBackdrop (juce::OpenGLContext&, const EditorFrameState&, const Frame&, const GlLayer::Target&);
    void paintCurveLayer (CurveView&, const Frame&, const GlLayer::Target&);
    void findDamage (const EditorFrameState&, AnalysisFeed&, const GlSegmentedControl&, const Frame&);
    void drawCurveView (juce::OpenGLContext&, const EditorFrameState&, AnalysisFeed&, GlSegmentedControl&, const Frame&);
    // The live levels the view shows this frame, in dB, into liveLevels.
    void readLiveLevels (int curveIndex, const EditorFrameState&, AnalysisFeed&);
    void drawIcon (juce::OpenGLContext&, const EditorFrameState&, float scale, const GlLayer::Target&);
    juce::Rectangle<int> toPhysical (juce::Rectangle<int> area, juce::Rectangle<int> region,
                                     float scale) const noexcept;

    GradientRenderer background;
    GlLayer backdrop;
    BackdropKey backdropKey;
    LayerCompositor compositor;
    FrameDamage damage;
    std::atomic<bool> backBufferKept { false };
    std::array<float, 4> liveLevels {}; // the frame's, in dB
    int liveLevelCount = 0;
    FrameSignature lastSignature;
    juce::RectangleList<int> historyChanges;
    std::vector<juce::Rectangle<float>> rects, liveAreas;
    MeterBarRenderer meterBars;
    GlTextDrawer meterLabels;
    std::array<CurveView, 3> views { CurveView (0), CurveView (1), CurveView (2) };
    std::array<CurveViewSource, 3> viewSources {};
    FramePacer pacer;
    std::atomic<bool> displayResetRequested { false }, framesPending { false }, wholeFrameRequested { false },
        quietHistories { true };
    ImageQuadRenderer images;
    juce::OpenGLTexture iconTexture;
    float iconBuiltForScale = 0.0f;
    bool iconNeedsRebuild = true;
    float lastRequestedScale = 1.0f;

    std::array<AnalysisFrame, AnalysisRing::capacity> drained {};

    std::atomic<int> frames { 0 }, errors { 0 }, wholeFrames { 0 };
    std::atomic<double> renderMs { 0.0 };
    std::atomic<GpuWait> gpuWait { GpuWait::none };
    std::array<std::atomic<double>, (std::size_t) Stage::count> stageMs {};
    double lapStartedMs = 0.0;
    // Waiting per stage: what the GL did since the last lap counts to stage.
    void lap (Stage stage);
};
} // namespace tessival

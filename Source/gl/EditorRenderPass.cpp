#include "gl/EditorRenderPass.h"

#include "gl/DisplayLevels.h"
#include "gl/GlHelpers.h"
#include "gl/MeterLabels.h"
#include "gl/UiSizeIcon.h"
#include "ui/controls/GlSegmentedControl.h"

namespace tessival
{
using namespace juce::gl;

EditorRenderPass::EditorRenderPass() = default;

void EditorRenderPass::contextCreated (juce::OpenGLContext& context)
{
    background.create (context);
    meterBars.create (context);
    meterLabels.create (context);
    meterLabels.setScale (1.0f);
    for (std::size_t i = 0; i < views.size(); ++i)
    {
        views[i].history.create (context);
        views[i].curve.create (context);
        views[i].overlay.create (context);
        // A fresh texture needs a table even when the curve editor has none new for it.
        if (auto* table = viewSources[i].table)
            table->installIdentityUnlessSet();
    }
    images.create (context);
    iconNeedsRebuild = true;
}

void EditorRenderPass::contextClosing()
{
    background.release();
    meterBars.release();
    meterLabels.release();
    for (auto& view : views)
    {
        view.history.release();
        view.curve.release();
        view.overlay.release();
    }
    images.release();
    iconTexture.release();
    iconNeedsRebuild = true;
}

bool EditorRenderPass::wantsRelayout (float renderScale, const EditorFrameState& state) const noexcept
{
    return renderScale > 1.01f && std::abs (renderScale - state.physicalPixelScale) > 0.01f &&
           std::abs (renderScale - lastRequestedScale) > 0.01f;
}

// The ring must keep moving while the editor is open, or the audio thread starts dropping frames.
void EditorRenderPass::drainAnalysis (AnalysisFeed& feed, bool asymmetric)
{
    if (displayResetRequested.exchange (false, std::memory_order_acq_rel))
        resetDisplay (feed, asymmetric);

    pacer.setCapacity (feed.framesPerBlock());
    for (;;)
    {
        const auto count = feed.ring().drain (drained.data(), (int) drained.size());
        for (int i = 0; i < count; ++i)
            pacer.add (drained[(std::size_t) i]);
        if (count < (int) drained.size())
            break;
    }

    pacer.release (juce::Time::getMillisecondCounterHiRes(),
                   [this, asymmetric] (const AnalysisFrame& frame)
                   {
                       for (auto& view : views)
                           view.history.push (frame, asymmetric);
                   });
    framesPending.store (pacer.queued() > 0, std::memory_order_release);
}

// Audio stopped: what is still unread is stale, and the display drops once to the feed's
// latest values (set to silence by the editor).
void EditorRenderPass::resetDisplay (AnalysisFeed& feed, bool asymmetric)
{
    feed.ring().requestSkipToNewest();
    feed.ring().drain (drained.data(), 0);

    AnalysisFrame frame;
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        frame.values[(std::size_t) field] = feed.latest ((AnalysisFrame::Field) field);
    pacer.restartWith (frame);
    for (auto& view : views)
    {
        view.history.reset();
        view.history.push (frame, asymmetric);
    }
}

juce::Rectangle<int> EditorRenderPass::toPhysical (juce::Rectangle<int> area, juce::Rectangle<int> region,
                                                   float scale) const noexcept
{
    return area.translated (-region.getX(), -region.getY())
        .toFloat()
        .transformedBy (juce::AffineTransform::scale (scale))
        .toNearestInt();
}

void EditorRenderPass::render (juce::OpenGLContext& context, const EditorFrameState& state, AnalysisFeed& feed,
                               GlSegmentedControl& curveSelector)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    lapStartedMs = started;
    drainAnalysis (feed, state.asymmetric);

    const auto region = state.glRegion;
    if (region.getWidth() < 1 || region.getHeight() < 1)
        return;

    const auto scale = context.getRenderingScale() > 0.0 ? (float) context.getRenderingScale() : 1.0f;
    const auto viewportWidth = std::max (1, juce::roundToInt ((float) region.getWidth() * scale));
    const auto viewportHeight = std::max (1, juce::roundToInt ((float) region.getHeight() * scale));

    glViewport (0, 0, viewportWidth, viewportHeight);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glDisable (GL_SCISSOR_TEST);
    // The opaque background covers every pixel; a software renderer would pay twice for both.
    if (! background.isReady())
    {
        const auto clear = toRgba (clearColour);
        glClearColor (clear[0], clear[1], clear[2], 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
    }

    background.draw (backgroundTop, state.bypassed ? bypassedBackgroundBottom : backgroundBottom);
    lap (Stage::background);

    const auto meter = toPhysical (state.meter, region, scale);
    meterBars.draw (meter, state.meterInfo, state.bypassed, viewportWidth, viewportHeight, scale);
    meterLabels.setViewport (viewportWidth, viewportHeight);
    meterLabels.setScale (scale);
    drawMeterLabels (meterLabels, meter, state.meterInfo, state.meterLabelBottomStrip);

    drawIcon (context, state, scale, viewportWidth, viewportHeight);
    lap (Stage::meter);

    if (state.visibleCurve >= 0 && ! state.curveView.isEmpty())
    {
        const auto view = toPhysical (state.curveView, region, scale);
        if (! view.getIntersection ({ 0, 0, viewportWidth, viewportHeight }).isEmpty())
            drawCurveView (context, state, feed, curveSelector, view, scale, viewportWidth, viewportHeight);
    }

    if (waitForGpu)
        glFinish();
    errors.fetch_add (drainGlErrors());
    frames.fetch_add (1);
    renderMs.store (renderMs.load() + juce::Time::getMillisecondCounterHiRes() - started);
}

void EditorRenderPass::drawCurveView (juce::OpenGLContext& context, const EditorFrameState& state, AnalysisFeed& feed,
                                      GlSegmentedControl& curveSelector, juce::Rectangle<int> area, float scale,
                                      int viewportWidth, int viewportHeight)
{
    const auto index = std::clamp (state.visibleCurve, 0, (int) views.size() - 1);
    auto& view = views[(std::size_t) index];
    const auto& source = viewSources[(std::size_t) index];
    if (source.overlay != nullptr)
        source.overlay->copyTo (view.overlayCopy);
    if (source.table != nullptr)
        view.curve.upload (*source.table);
    view.curve.setWindow (view.overlayCopy.window);

    // The view keeps its own mapping where it reaches beyond the viewport; only what is inside is drawn.
    const auto visible = area.getIntersection ({ 0, 0, viewportWidth, viewportHeight });
    glEnable (GL_SCISSOR_TEST);
    // GL's scissor origin is the bottom-left corner.
    glScissor (visible.getX(), viewportHeight - visible.getBottom(), visible.getWidth(), visible.getHeight());

    view.history.draw (area, viewportWidth, viewportHeight, view.overlayCopy.window, state.inputChannels,
                       state.bypassed);
    lap (Stage::history);
    view.curve.drawCurveFill (area, viewportWidth, viewportHeight);
    view.curve.drawCurveLine (area, viewportWidth, viewportHeight, 2.6f * scale, curveLineColour);
    lap (Stage::curve);
    view.overlay.draw (view.overlayCopy, area, scale, viewportWidth, viewportHeight);
    lap (Stage::overlay);
    if (! state.bypassed && (state.curveEnableMask & (1 << index)) != 0)
        drawLiveLevels (view, index, state, feed, area, viewportWidth, viewportHeight);
    if (state.multiChannelInput)
        curveSelector.draw (context, viewportWidth, viewportHeight, scale,
                            std::max (8.0f, scale), state.glRegion.getPosition());
    lap (Stage::live);

    glDisable (GL_SCISSOR_TEST);
}

void EditorRenderPass::lap (Stage stage)
{
    if (! waitForGpu)
        return;
    glFinish();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    auto& total = stageMs[(std::size_t) stage];
    total.store (total.load() + now - lapStartedMs);
    lapStartedMs = now;
}

void EditorRenderPass::drawLiveLevels (CurveView& view, int index, const EditorFrameState& state, AnalysisFeed& feed,
                                       juce::Rectangle<int> area, int viewportWidth, int viewportHeight)
{
    using F = AnalysisFrame::Field;
    const auto level = [&] (F field)
    { return displayDb (pacer.hasDisplayed() ? pacer.displayed().values[(std::size_t) field] : feed.latest (field)); };
    const auto draw = [&] (F field)
    { view.curve.drawLiveIndicator (area, viewportWidth, viewportHeight, level (field), 0xffffffff, 1.0f); };

    if (index == 1)
        return draw (F::midLevel);
    if (index == 2)
        return draw (F::sideLevel);
    if (state.inputChannels < 1)
        return;

    const auto stereo = state.inputChannels >= 2;
    if (state.asymmetric)
    {
        draw (F::positiveLevel0);
        draw (F::negativeLevel0);
        if (stereo)
        {
            draw (F::positiveLevel1);
            draw (F::negativeLevel1);
        }
        return;
    }
    draw (F::stereoLevel0);
    if (stereo)
        draw (F::stereoLevel1);
}

void EditorRenderPass::drawIcon (juce::OpenGLContext& context, const EditorFrameState& state, float scale,
                                 int viewportWidth, int viewportHeight)
{
    const auto area = toPhysical (state.uiSizeButton, state.glRegion, scale);
    if (area.isEmpty() || ! context.isActive())
        return;

    if (iconNeedsRebuild || std::abs (scale - iconBuiltForScale) > 0.001f)
    {
        iconTexture.loadImage (makeUiSizeIcon (uiSizeIconSide ((float) state.uiSizeButton.getWidth(), scale)));
        iconBuiltForScale = scale;
        iconNeedsRebuild = false;
    }

    const auto inset = std::max (1.0f, 1.5f * scale);
    useStraightAlphaBlending();
    images.drawTinted (iconTexture.getTextureID(), area.toFloat().reduced (inset), viewportWidth, viewportHeight,
                       { 1.0f, 1.0f, 1.0f, state.uiSizeButtonHovered ? 0.9f : 0.55f });
}
} // namespace tessival

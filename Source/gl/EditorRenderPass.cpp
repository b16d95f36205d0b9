/*
 * Renders one frame of the editor's GL region. It drains the analysis feed into a pacer that feeds
 * every view's history, and it repaints the cached layers (the backdrop, and the shown view's
 * curve-and-overlay layer) only when their keys change. It then works out which pixels changed and
 * draws those. Each frame runs drainAnalysis, paintStaleLayers, findDamage, then the backdrop, the
 * meter bars and the curve view. This order matters because findDamage reads the layer keys that
 * paintStaleLayers sets, and it leaves the damage, liveLevels and liveAreas that the drawing uses.
 * Optional glFinish calls time each stage.
 */
#include "gl/EditorRenderPass.h"

#include "gl/DisplayLevels.h"
#include "gl/GlHelpers.h"
#include "gl/KeptBackBuffer.h"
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
    compositor.create (context);
    // The icon texture is loaded again at the first drawIcon in the new context.
    iconNeedsRebuild = true;
    // Asked once per context; without a kept back buffer, every frame is drawn whole.
    backBufferKept = backBufferKeptAfterSwap();
    // Forgets the last frame's signature, so nothing from the old context is compared against.
    lastSignature = {};
}

void EditorRenderPass::contextClosing()
{
    background.release();
    backdrop.release();
    compositor.release();
    meterBars.release();
    meterLabels.release();
    for (auto& view : views)
    {
        view.history.release();
        view.curve.release();
        view.overlay.release();
        view.layer.release();
    }
    images.release();
    iconTexture.release();
    // The icon's texture must be loaded again in the next context.
    iconNeedsRebuild = true;
}

bool EditorRenderPass::wantsRelayout (float renderScale, const EditorFrameState& state) const noexcept
{
    // For example, a render scale of 2.0 with the layout at 1.0 and the last request at 1.0 asks
    // for a relayout; a scale of 1.0 never does.
    return renderScale > 1.01f && std::abs (renderScale - state.physicalPixelScale) > 0.01f &&
           std::abs (renderScale - lastRequestedScale) > 0.01f;
}

// The ring must keep moving while the editor is open, or the audio thread starts dropping frames.
void EditorRenderPass::drainAnalysis (AnalysisFeed& feed, bool asymmetric)
{
    // The reset runs at most once per request, since exchange clears the flag.
    if (displayResetRequested.exchange (false, std::memory_order_acq_rel))
        resetDisplay (feed, asymmetric);

    pacer.setCapacity (feed.framesPerBlock());
    for (;;)
    {
        // Reads in chunks the size of drained; a chunk shorter than that means the ring had no
        // more, which ends the loop.
        const auto count = feed.ring().drain (drained.data(), (int) drained.size());
        for (int i = 0; i < count; ++i)
            pacer.add (drained[(std::size_t) i]);
        if (count < (int) drained.size())
            break;
    }

    // The pacer hands out the frames due by now, and each goes to every view's history, not only
    // the shown one.
    pacer.release (juce::Time::getMillisecondCounterHiRes(),
                   [this, asymmetric] (const AnalysisFrame& frame)
                   {
                       for (auto& view : views)
                           view.history.push (frame, asymmetric);
                   });
    // Stores whether the pacer still holds frames and whether every history is quiet, for readers
    // outside this pass.
    framesPending.store (pacer.queued() > 0, std::memory_order_release);
    quietHistories.store (std::all_of (views.begin(), views.end(), [] (const CurveView& view) { return view.history.isQuiet(); }),
                          std::memory_order_release);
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
    // The pacer and every history restart from this one frame, so all views show the same level
    // right after the reset.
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
    // For example, an area at x 110 in a region at x 100 with scale 2 becomes x 20, rounded to
    // whole pixels.
    return area.translated (-region.getX(), -region.getY())
        .toFloat()
        .transformedBy (juce::AffineTransform::scale (scale))
        .toNearestInt();
}

void EditorRenderPass::render (juce::OpenGLContext& context, const EditorFrameState& state, AnalysisFeed& feed,
                               GlSegmentedControl& curveSelector)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Stage laps are measured from the start of the frame.
    lapStartedMs = started;
    // Draining comes before the empty-region return, so the ring is read even when nothing is
    // drawn.
    drainAnalysis (feed, state.asymmetric);

    const auto region = state.glRegion;
    if (region.getWidth() < 1 || region.getHeight() < 1)
        return;

    Frame frame;
    // A zero or negative rendering scale falls back to 1.
    frame.scale = context.getRenderingScale() > 0.0 ? (float) context.getRenderingScale() : 1.0f;
    // Rounded, and at least 1 px: a 401 px wide region at scale 1.5 gives 602 px.
    frame.viewport = { std::max (1, juce::roundToInt ((float) region.getWidth() * frame.scale)),
                       std::max (1, juce::roundToInt ((float) region.getHeight() * frame.scale)) };
    frame.meter = toPhysical (state.meter, region, frame.scale);
    if (state.visibleCurve >= 0 && ! state.curveView.isEmpty())
    {
        frame.viewArea = toPhysical (state.curveView, region, frame.scale);
        // The view keeps its own mapping where it reaches beyond the viewport; only what is inside is drawn.
        frame.visible = frame.viewArea.getIntersection (frame.viewport);
        // frame.curve stays -1 when the view lies wholly outside the viewport, so no curve work is
        // done; otherwise the index is clamped into views.
        frame.curve = frame.visible.isEmpty() ? -1 : std::clamp (state.visibleCurve, 0, (int) views.size() - 1);
    }

    glViewport (0, 0, frame.viewport.getWidth(), frame.viewport.getHeight());
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glDisable (GL_SCISSOR_TEST);

    // Layers are painted before damage is found, since findDamage builds its signature from the
    // keys this step updates.
    paintStaleLayers (context, state, frame);
    lap (Stage::layers);
    findDamage (state, feed, curveSelector, frame);

    const auto width = frame.viewport.getWidth(), height = frame.viewport.getHeight();
    // Only the damaged rectangles inside the viewport are shown from the backdrop layer.
    damage.within (frame.viewport, rects);
    backdrop.show (compositor, frame.viewport, rects, width, height, true,
                   [&] (const GlLayer::Target& target) { paintBackdrop (context, state, frame, target); });
    lap (Stage::background);

    // The bars are drawn straight onto the frame every time; their area is always part of the
    // damage.
    meterBars.drawBars (frame.meter, state.meterInfo, width, height, frame.scale);
    lap (Stage::meter);

    if (frame.curve >= 0)
        drawCurveView (context, state, feed, curveSelector, frame);

    // With gpuWait set, waiting for the GPU makes renderMs include GPU time.
    if (gpuWait != GpuWait::none)
        glFinish();
    errors.fetch_add (drainGlErrors());
    frames.fetch_add (1);
    renderMs.store (renderMs.load() + juce::Time::getMillisecondCounterHiRes() - started);
}

// What stays the same from frame to frame is drawn into textures, again only when it changed.
void EditorRenderPass::paintStaleLayers (juce::OpenGLContext& context, const EditorFrameState& state, const Frame& frame)
{
    const auto& info = state.meterInfo;
    // Any change to size, scale, bypass, the meter's geometry or labels, or the UI-size button's
    // state repaints the backdrop.
    const BackdropKey key { frame.viewport.getWidth(), frame.viewport.getHeight(), frame.scale, state.bypassed,
                            frame.meter, state.uiSizeButton, state.uiSizeButtonHovered, info.asymmetric, info.range,
                            info.barCount, state.meterLabelBottomStrip, info.bars, info.labelColumn };
    if (! (key == backdropKey))
    {
        backdrop.invalidate();
        backdropKey = key;
    }
    backdrop.paintIfStale (context, frame.viewport.getWidth(), frame.viewport.getHeight(),
                           [&] (const GlLayer::Target& target) { paintBackdrop (context, state, frame, target); });

    if (frame.curve < 0)
        return;
    auto& view = views[(std::size_t) frame.curve];
    const auto& source = viewSources[(std::size_t) frame.curve];
    // Read before the copy: a publication in between only costs one more repaint.
    const auto overlayVersion = source.overlay != nullptr ? source.overlay->version() : 0u;
    if (source.overlay != nullptr)
        source.overlay->copyTo (view.overlayCopy);
    if (source.table != nullptr)
        view.curve.upload (*source.table);
    // The curve renderer takes its window from the overlay copy, so the curve, grid and nodes
    // share one mapping.
    view.curve.setWindow (view.overlayCopy.window);

    // A new publication, a new table, a moved or clipped view, or a scale change repaints the
    // curve layer.
    const CurveLayerKey layerKey { overlayVersion, view.curve.uploadedTables(), frame.viewArea, frame.visible, frame.scale };
    if (! (layerKey == view.layerKey))
    {
        view.layer.invalidate();
        view.layerKey = layerKey;
    }
    // The layer is only the size of the visible part of the view.
    view.layer.paintIfStale (context, frame.visible.getWidth(), frame.visible.getHeight(),
                             [&] (const GlLayer::Target& target) { paintCurveLayer (view, frame, target); });
}

void EditorRenderPass::paintBackdrop (juce::OpenGLContext& context, const EditorFrameState& state, const Frame& frame,
                                      const GlLayer::Target& target)
{
    // A layer target can put the viewport's origin elsewhere, so every area is shifted by it.
    const auto offset = [&] (juce::Rectangle<int> area) { return area.translated (target.origin.x, target.origin.y); };
    // The opaque background covers every pixel; without its shader the clear colour stands in.
    if (! background.isReady())
    {
        const auto clear = toRgba (clearColour);
        glClearColor (clear[0], clear[1], clear[2], 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
    }
    background.draw (backgroundTop, state.bypassed ? bypassedBackgroundBottom : backgroundBottom);
    meterBars.drawBackground (offset (frame.meter), state.bypassed, target.viewportWidth, target.viewportHeight);
    meterLabels.setViewport (target.viewportWidth, target.viewportHeight);
    meterLabels.setScale (frame.scale);
    drawMeterLabels (meterLabels, offset (frame.meter), state.meterInfo, state.meterLabelBottomStrip);
    drawIcon (context, state, frame.scale, target);
}

void EditorRenderPass::paintCurveLayer (CurveView& view, const Frame& frame, const GlLayer::Target& target)
{
    // Keeps the view's full mapping inside a layer the size of the visible part: with viewArea at
    // x -20, visible at 0 and origin 0, the curve is drawn from x -20 and its left part is
    // clipped.
    const auto area = frame.viewArea.translated (target.origin.x - frame.visible.getX(),
                                                 target.origin.y - frame.visible.getY());
    view.curve.drawCurveFill (area, target.viewportWidth, target.viewportHeight);
    // At scale 2 the line is 5.2 physical px thick.
    view.curve.drawCurveLine (area, target.viewportWidth, target.viewportHeight, 2.6f * frame.scale, curveLineColour);
    view.overlay.draw (view.overlayCopy, area, frame.scale, target.viewportWidth, target.viewportHeight);
}

/*  Where the back buffer still holds the last frame and nothing but the moving parts changed,
    only those are drawn again: the meter's bars, the rows of the history that moved and the live
    levels where they were and are. Anything else that changed redraws the whole frame. */
void EditorRenderPass::findDamage (const EditorFrameState& state, AnalysisFeed& feed,
                                   const GlSegmentedControl& curveSelector, const Frame& frame)
{
    const auto curveShown = frame.curve >= 0;
    auto* view = curveShown ? &views[(std::size_t) frame.curve] : nullptr;
    // The layer key is part of the signature, so any repaint of the curve layer redraws the whole
    // frame.
    const FrameSignature signature { backdropKey,
                                     frame.curve,
                                     curveShown ? view->layerKey : CurveLayerKey {},
                                     state.bypassed,
                                     state.asymmetric,
                                     state.curveEnableMask,
                                     state.inputChannels,
                                     state.multiChannelInput,
                                     curveShown && view->history.isAsymmetric(),
                                     curveSelector.version() };
    // Because || stops at the first true term, a whole-frame request is only consumed on a frame
    // that would otherwise be partial. When an earlier term already forces a whole frame, the
    // request stays set and makes the next frame whole as well.
    const auto whole = ! backBufferKept || ! backdrop.canBeShownFrom (compositor)
                       || (curveShown && ! view->layer.canBeShownFrom (compositor))
                       || ! (signature == lastSignature) || wholeFrameRequested.exchange (false, std::memory_order_acq_rel);
    lastSignature = signature;
    if (whole)
        ++wholeFrames;
    damage.startFrame (frame.viewport, whole);

    // The bars change every frame, so their area is damage even when no curve view is shown.
    damage.add (meterBars.barsArea (frame.meter, state.meterInfo));
    if (! curveShown)
        return;

    // The selector is translucent: it is drawn every frame over what lies beneath it drawn again.
    if (state.multiChannelInput)
        damage.add (curveSelector.drawnArea (frame.scale, state.glRegion.getPosition()));

    historyChanges.clear();
    // prepare collects the rectangles of the history rows that moved, mapped with the view's
    // current window.
    view->history.prepare (frame.viewArea, view->overlayCopy.window, state.inputChannels, state.bypassed, historyChanges);
    damage.add (historyChanges);

    // The live levels blend over what lies beneath: where they were is drawn again too.
    for (const auto& rect : liveAreas)
        damage.add (rect);
    // liveAreas now gets this frame's areas, which become the next frame's old areas.
    liveAreas.clear();
    readLiveLevels (frame.curve, state, feed);
    for (int i = 0; i < liveLevelCount; ++i)
        view->curve.addLiveIndicatorArea (frame.viewArea, liveLevels[(std::size_t) i], liveAreas);
    for (const auto& rect : liveAreas)
        damage.add (rect);
}

void EditorRenderPass::drawCurveView (juce::OpenGLContext& context, const EditorFrameState& state, AnalysisFeed& feed,
                                      GlSegmentedControl& curveSelector, const Frame& frame)
{
    auto& view = views[(std::size_t) frame.curve];
    const auto width = frame.viewport.getWidth(), height = frame.viewport.getHeight();
    const auto& visible = frame.visible;
    // The scissor keeps every draw below inside the visible part; for example, a viewport 600 high
    // with the visible part's bottom at 500 gives a scissor y of 100.
    glEnable (GL_SCISSOR_TEST);
    // GL's scissor origin is the bottom-left corner.
    glScissor (visible.getX(), height - visible.getBottom(), visible.getWidth(), visible.getHeight());

    damage.within (visible, rects);
    // A whole frame passes null, so the history draws everything; otherwise it draws only the
    // damaged rectangles.
    view.history.draw (width, height, damage.isEverything() ? nullptr : &rects);
    lap (Stage::history);
    // The curve, the grid and the nodes lie over the history.
    view.layer.show (compositor, visible, rects, width, height, false,
                     [&] (const GlLayer::Target& target) { paintCurveLayer (view, frame, target); });
    lap (Stage::curveAndOverlay);
    // The live levels are drawn after the layer, in white at full glow, over the curve.
    for (int i = 0; i < liveLevelCount; ++i)
        view.curve.drawLiveIndicator (frame.viewArea, width, height, liveLevels[(std::size_t) i], 0xffffffff, 1.0f);
    if (state.multiChannelInput)
        curveSelector.draw (context, width, height, frame.scale, std::max (8.0f, frame.scale),
                            state.glRegion.getPosition());
    lap (Stage::live);

    glDisable (GL_SCISSOR_TEST);
}

void EditorRenderPass::lap (Stage stage)
{
    // Without per-stage waits a lap costs nothing; with them, each stage's GPU work is finished
    // before its time is added.
    if (gpuWait != GpuWait::perStage)
        return;
    glFinish();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    auto& total = stageMs[(std::size_t) stage];
    total.store (total.load() + now - lapStartedMs);
    lapStartedMs = now;
}

void EditorRenderPass::readLiveLevels (int index, const EditorFrameState& state, AnalysisFeed& feed)
{
    liveLevelCount = 0;
    // Nothing is shown when bypassed or when this curve's enable bit is clear: index 2 tests 1 <<
    // 2, which a mask of 0b011 lacks.
    if (state.bypassed || (state.curveEnableMask & (1 << index)) == 0)
        return;

    using F = AnalysisFrame::Field;
    const auto level = [&] (F field)
    {
        // Prefers the frame the pacer last displayed; before any is displayed, the feed's latest
        // value is used.
        liveLevels[(std::size_t) liveLevelCount++] =
            displayDb (pacer.hasDisplayed() ? pacer.displayed().values[(std::size_t) field] : feed.latest (field));
    };

    // Curve 1 shows the mid level and curve 2 the side level, one level each; any other index
    // shows per-channel levels.
    if (index == 1)
        return level (F::midLevel);
    if (index == 2)
        return level (F::sideLevel);
    // No input channels means no levels.
    if (state.inputChannels < 1)
        return;

    const auto stereo = state.inputChannels >= 2;
    // Asymmetric input shows positive and negative levels separately: four levels in stereo, two
    // in mono.
    if (state.asymmetric)
    {
        level (F::positiveLevel0);
        level (F::negativeLevel0);
        if (stereo)
        {
            level (F::positiveLevel1);
            level (F::negativeLevel1);
        }
        return;
    }
    // Symmetric input shows one level per channel, at most two.
    level (F::stereoLevel0);
    if (stereo)
        level (F::stereoLevel1);
}

void EditorRenderPass::drawIcon (juce::OpenGLContext& context, const EditorFrameState& state, float scale,
                                 const GlLayer::Target& target)
{
    const auto viewportWidth = target.viewportWidth, viewportHeight = target.viewportHeight;
    const auto area = toPhysical (state.uiSizeButton, state.glRegion, scale).translated (target.origin.x, target.origin.y);
    // Skipped when the button has no area or the context is not active.
    if (area.isEmpty() || ! context.isActive())
        return;

    // Rebuilt on the first draw in a context and whenever the scale moves by more than 0.001.
    if (iconNeedsRebuild || std::abs (scale - iconBuiltForScale) > 0.001f)
    {
        iconTexture.loadImage (makeUiSizeIcon (uiSizeIconSide ((float) state.uiSizeButton.getWidth(), scale)));
        iconBuiltForScale = scale;
        iconNeedsRebuild = false;
    }

    // At scale 2 the icon is inset 3 px; at scale 0.5 the floor of 1 px holds.
    const auto inset = std::max (1.0f, 1.5f * scale);
    useStraightAlphaBlending();
    // Hovering raises the icon's opacity from 0.55 to 0.9.
    images.drawTinted (iconTexture.getTextureID(), area.toFloat().reduced (inset), viewportWidth, viewportHeight,
                       { 1.0f, 1.0f, 1.0f, state.uiSizeButtonHovered ? 0.9f : 0.55f });
}
} // namespace tessival

#include "gl/EditorRenderPass.h"

#include "gl/GlHelpers.h"
#include "gl/MeterLabels.h"
#include "gl/UiSizeIcon.h"
#include "ui/GlSegmentedControl.h"

namespace tessival
{
using namespace juce::gl;

void EditorRenderPass::contextCreated (juce::OpenGLContext& context)
{
    background.create (context);
    meterBars.create (context);
    meterLabels.create (context);
    meterLabels.setScale (1.0f);
    for (auto& kit : curveViewKits)
        kit.create (context);
    images.create (context);
    iconNeedsRebuild = true;
}

void EditorRenderPass::contextClosing()
{
    background.release();
    meterBars.release();
    meterLabels.release();
    for (auto& kit : curveViewKits)
        kit.release();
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
void EditorRenderPass::drainAnalysis (AnalysisFeed& feed) noexcept
{
    while (feed.ring().drain (drained.data(), (int) drained.size()) == (int) drained.size())
    {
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
    drainAnalysis (feed);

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
    const auto clear = toRgba (clearColour);
    glClearColor (clear[0], clear[1], clear[2], 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);

    background.draw (backgroundTop, state.bypassed ? bypassedBackgroundBottom : backgroundBottom);

    const auto meter = toPhysical (state.meter, region, scale);
    meterBars.draw (meter, state.meterInfo, state.bypassed, viewportWidth, viewportHeight, scale);
    meterLabels.setViewport (viewportWidth, viewportHeight);
    meterLabels.setScale (scale);
    drawMeterLabels (meterLabels, meter, state.meterInfo, state.meterLabelBottomStrip);

    drawIcon (context, state, scale, viewportWidth, viewportHeight);

    if (! state.curveView.isEmpty())
    {
        const auto view =
            toPhysical (state.curveView, region, scale).getIntersection ({ 0, 0, viewportWidth, viewportHeight });
        if (! view.isEmpty())
        {
            glEnable (GL_SCISSOR_TEST);
            // GL's scissor origin is the bottom-left corner.
            glScissor (view.getX(), viewportHeight - view.getBottom(), view.getWidth(), view.getHeight());
            if (state.multiChannelInput)
                curveSelector.draw (context, viewportWidth, viewportHeight, scale, std::max (8.0f, scale),
                                    region.getPosition());
            glDisable (GL_SCISSOR_TEST);
        }
    }

    if (waitForGpu)
        glFinish();
    errors.fetch_add (drainGlErrors());
    frames.fetch_add (1);
    renderMs.store (renderMs.load() + juce::Time::getMillisecondCounterHiRes() - started);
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

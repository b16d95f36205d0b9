#pragma once

#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "gl/LayerCompositor.h"

namespace tessival
{
/*  A part of the picture that changes seldom: drawn into a texture when it has changed, and put
    onto the frame from there, so a software renderer pays for its drawing once instead of every
    frame. Drawn directly where no frame buffer can be made. Render thread only; the texture
    lives until release (the context closing). */
class GlLayer
{
public:
    // Where a paint call draws: the layer's top-left corner at origin, in a viewport of the
    // given size. Physical px, top-left origin.
    struct Target
    {
        juce::Point<int> origin;
        int viewportWidth = 1, viewportHeight = 1;
    };

    void release();
    // What the layer shows has changed: the next paintIfStale draws it again.
    void invalidate() noexcept { painted = false; }
    // False where the layer has to be painted directly, as a whole, every frame.
    bool canBeShownFrom (const LayerCompositor& compositor) const noexcept
    {
        return frameBuffer.isValid() && compositor.isReady();
    }

    // Draws the layer into its texture, sized width × height, when it is stale. Leaves the
    // scissor test off.
    template <typename Paint>
    void paintIfStale (juce::OpenGLContext& context, int width, int height, Paint&& paint)
    {
        if (beginPainting (context, width, height))
        {
            paint (Target { {}, width, height });
            endPainting();
        }
    }

    // Puts the parts rects of the layer onto the frame, the layer lying at areaPx; without a
    // texture it paints the whole layer there.
    template <typename Paint>
    void show (LayerCompositor& compositor, juce::Rectangle<int> areaPx, const std::vector<juce::Rectangle<float>>& rects,
               int viewportWidth, int viewportHeight, bool opaque, Paint&& paint)
    {
        if (canBeShownFrom (compositor))
            compositor.draw (frameBuffer.getTextureID(), areaPx, rects, viewportWidth, viewportHeight, opaque);
        else
            paint (Target { areaPx.getPosition(), viewportWidth, viewportHeight });
    }

private:
    bool beginPainting (juce::OpenGLContext&, int width, int height);
    void endPainting();

    juce::OpenGLFrameBuffer frameBuffer;
    GLint viewportBefore[4] {};
    bool painted = false, unavailable = false;
};
} // namespace tessival

/*
 * Keeps the layer's off-screen texture: beginPainting makes or remakes the frame buffer at the
 * asked size, declines when the texture already holds the current picture, and otherwise binds it,
 * saves the viewport and clears it; endPainting unbinds it and puts that viewport back. release
 * drops the texture and both flags, so the next context tries again.
 */
#include "gl/GlLayer.h"

using namespace juce::gl;

namespace tessival
{
void GlLayer::release()
{
    frameBuffer.release();
    painted = false;
    unavailable = false;
}

bool GlLayer::beginPainting (juce::OpenGLContext& context, int width, int height)
{
    if (unavailable || width < 1 || height < 1)
        return false;
    if (! frameBuffer.isValid() || frameBuffer.getWidth() != width || frameBuffer.getHeight() != height)
    {
        painted = false;
        // Tried once per context: a failure here would not mend itself from frame to frame.
        if (! frameBuffer.initialise (context, width, height))
        {
            unavailable = true;
            return false;
        }
    }
    // Painted can only still be true here when the size did not change, because a resize cleared
    // it above.
    if (painted || ! frameBuffer.makeCurrentRenderingTarget())
        return false;

    glGetIntegerv (GL_VIEWPORT, viewportBefore);
    glViewport (0, 0, width, height);
    glDisable (GL_SCISSOR_TEST);
    glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    // Transparent black, so parts the paint call leaves alone add nothing when the texture is
    // composited.
    glClear (GL_COLOR_BUFFER_BIT);
    painted = true;
    return true;
}

void GlLayer::endPainting()
{
    glDisable (GL_SCISSOR_TEST);
    frameBuffer.releaseAsRenderingTarget();
    glViewport (viewportBefore[0], viewportBefore[1], viewportBefore[2], viewportBefore[3]);
}
} // namespace tessival

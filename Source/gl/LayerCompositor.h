#pragma once

#include <memory>
#include <vector>

#include "gl/GlVertexBuffer.h"

namespace tessival
{
/*  Puts a texture drawn with GL onto the frame texel for pixel, over a list of rectangles only:
    opaque, or blended as premultiplied colour. GL thread only. */
class LayerCompositor
{
public:
    void create (juce::OpenGLContext&);
    void release();
    bool isReady() const noexcept { return program != nullptr && mesh.isValid(); }

    // layerArea: where the whole texture lies on the frame; rects: the parts of it to draw.
    // Physical px, top-left origin.
    void draw (GLuint texture, juce::Rectangle<int> layerArea, const std::vector<juce::Rectangle<float>>& rects,
               int viewportWidth, int viewportHeight, bool opaque);

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    GLint textureLocation = -1, originLocation = -1;
    GlVertexBuffer mesh;
    std::vector<float> vertices;
};
} // namespace tessival

#pragma once

#include <memory>

#include "gl/GlVertexBuffer.h"

namespace tessival
{
// The background: a vertical gradient over the whole viewport, drawn opaque. GL thread only.
class GradientRenderer
{
public:
    void create (juce::OpenGLContext& context);
    void release();
    bool isReady() const noexcept { return program != nullptr && quad.isValid(); }

    void draw (juce::uint32 topArgb, juce::uint32 bottomArgb);

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    GLint topLocation = -1, bottomLocation = -1;
    StaticQuad quad;
};
} // namespace tessival

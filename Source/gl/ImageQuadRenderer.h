#pragma once

#include <array>
#include <memory>

#include "gl/GlVertexBuffer.h"

namespace tessival
{
/*  Draws a colour texture made from a framework image (stored bottom-up) into a rectangle in
    physical pixels: either with its colour multiplied by its alpha and premultiplied blending,
    or tinted by a per-channel factor with blending by source alpha. GL thread only.
*/
class ImageQuadRenderer
{
public:
    void create (juce::OpenGLContext& context);
    void release();
    bool isReady() const noexcept
    {
        return premultiplying.program != nullptr && tinted.program != nullptr && quad.isValid();
    }

    void drawPremultiplied (GLuint texture, juce::Rectangle<float> rectPx, int viewportWidth, int viewportHeight);
    void drawTinted (GLuint texture, juce::Rectangle<float> rectPx, int viewportWidth, int viewportHeight,
                     std::array<float, 4> multiplier);

private:
    struct Program
    {
        std::unique_ptr<juce::OpenGLShaderProgram> program;
        GLint viewport = -1, rect = -1, texture = -1, multiplier = -1;

        void create (juce::OpenGLContext& context, const char* fragmentSource);
        bool begin (GLuint textureId, juce::Rectangle<float> rectPx, int viewportWidth, int viewportHeight) const;
    };

    Program premultiplying, tinted;
    StaticQuad quad;
};
} // namespace tessival

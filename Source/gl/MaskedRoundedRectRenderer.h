#pragma once

#include <memory>
#include <optional>

#include "gl/GlVertexBuffer.h"

namespace tessival
{
// A rounded rectangle in physical pixels that clips what is drawn.
struct RoundedRectMask
{
    juce::Rectangle<float> rect;
    float radius = 0.0f;
};

/*  Anti-aliased rounded rectangles, filled or ringed, optionally clipped by a second rounded
    rectangle, with premultiplied output and blending. Used where a shape must follow the
    rounded ends of another, like the selected segment of a segmented control. GL thread only.
*/
class MaskedRoundedRectRenderer
{
public:
    void create (juce::OpenGLContext& context);
    void release();
    bool isReady() const noexcept { return program != nullptr && quad.isValid(); }

    void fill (juce::Rectangle<float> rectPx, float radius, juce::uint32 argb, int viewportWidth, int viewportHeight,
               std::optional<RoundedRectMask> mask = std::nullopt);
    void stroke (juce::Rectangle<float> rectPx, float radius, float strokePx, juce::uint32 argb, int viewportWidth,
                 int viewportHeight, std::optional<RoundedRectMask> mask = std::nullopt);

private:
    struct Uniforms
    {
        GLint viewport = -1, rect = -1, radius = -1, colour = -1, maskRect = -1, maskRadius = -1, useMask = -1,
              strokePx = -1, strokeOnly = -1;
    };

    void draw (juce::Rectangle<float> rectPx, float radius, float strokePx, bool strokeOnly, juce::uint32 argb,
               int viewportWidth, int viewportHeight, const std::optional<RoundedRectMask>& mask);

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    Uniforms uniforms;
    StaticQuad quad;
};
} // namespace tessival

#pragma once

#include <span>

#include <juce_opengl/juce_opengl.h>

namespace tessival
{
/*  A float texture of fixed width, with one channel or four (RGBA, interleaved on upload), that
    shaders read as a sampler1D with linear filtering, clamped at both ends. GL thread only. */
class GlFloatTexture1D
{
public:
    GlFloatTexture1D() = default;
    ~GlFloatTexture1D() = default;
    GlFloatTexture1D (const GlFloatTexture1D&) = delete;
    GlFloatTexture1D& operator= (const GlFloatTexture1D&) = delete;

    void create (int texels, int channelsPerTexel = 1);
    void release();
    bool isValid() const noexcept { return id != 0; }
    int size() const noexcept { return width; }

    // Replaces every texel; a span of another length than texels times channels is ignored.
    void upload (std::span<const float> values);
    void bind (int unit) const;
    static void unbind (int unit);

private:
    GLenum format() const noexcept { return channels == 1 ? juce::gl::GL_RED : juce::gl::GL_RGBA; }

    GLuint id = 0;
    int width = 0;
    int channels = 1;
};
} // namespace tessival

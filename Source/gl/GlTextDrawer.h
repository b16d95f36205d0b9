#pragma once

#include <memory>

#include "gl/GlVertexBuffer.h"
#include "gl/TextTextureCache.h"

namespace tessival
{
/*  Draws cached text textures as tinted quads in physical pixels. The editor owns one for its
    own labels; every GlShapeKit has one for its texts. GL thread only.
*/
class GlTextDrawer
{
public:
    void create (juce::OpenGLContext& context);
    void release();
    bool isReady() const noexcept { return program != nullptr && quad.isValid(); }

    void setViewport (int widthPx, int heightPx) noexcept;
    // A scale that moved by more than 0.001 makes every cached texture the wrong size: they go.
    void setScale (float newScale);

    int viewportWidth() const noexcept { return width; }
    int viewportHeight() const noexcept { return height; }
    float scale() const noexcept { return renderScale; }

    // The texture of text at size logical px, made on first use; invalid for empty text.
    TextTexture textTexture (const juce::String& text, float size);
    // Top-left corner at (leftPx, topPx), drawn at the texture's pixel size.
    void drawText (const juce::String& text, float leftPx, float topPx, float size, juce::uint32 argb);

    int cachedTextCount() const noexcept { return cache.size(); }

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    GLint colourLocation = -1, textureLocation = -1;
    GlVertexBuffer quad;
    int width = 1, height = 1;
    float renderScale = 1.0f;
    TextTextureCache cache;
};
} // namespace tessival

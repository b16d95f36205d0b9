#pragma once

#include <memory>

#include "gl/GlVertexBuffer.h"
#include "gl/MeterGeometry.h"

namespace tessival
{
/*  The gain-change meter's background and bars, one shader pass each over the viewport that
    keeps only the fragments inside its rectangle. GL thread only. */
class MeterBarRenderer
{
public:
    static constexpr juce::uint32 backgroundTop = 0xff360b28;
    static constexpr juce::uint32 bypassedBackgroundTop = 0xff202020;
    static constexpr juce::uint32 backgroundBottom = 0xff000000;
    static constexpr juce::uint32 channelColour = 0xffc21935; // left and right, every layer
    static constexpr juce::uint32 midColour = 0xff2e64a8;
    static constexpr juce::uint32 sideColour = 0xff9e2ea8;

    void create (juce::OpenGLContext& context);
    void release();
    bool isReady() const noexcept { return program != nullptr && quad.isValid(); }

    // meter: the meter's rectangle in physical px (top-left origin) within a viewport of the
    // given size; the bars of info are scaled from its logical size onto it. scale: physical px
    // per logical px. The background changes only with bypass; the bars go over it and its scale.
    void drawBackground (juce::Rectangle<int> meter, bool bypassed, int viewportWidth, int viewportHeight);
    void drawBars (juce::Rectangle<int> meter, const MeterInfo& info, int viewportWidth, int viewportHeight, float scale);
    // Every pixel drawBars may touch, whatever the values.
    static juce::Rectangle<float> barsArea (juce::Rectangle<int> meter, const MeterInfo& info);

private:
    struct Uniforms
    {
        GLint areaNdc = -1, barNdc = -1, mode = -1, bgTop = -1, bgBottom = -1, barColour = -1, viewMaxDb = -1,
              valueDb = -1, midAlpha = -1, edgeAlpha = -1, asymLayer = -1;
    };

    bool begin (juce::Rectangle<int> meter, int viewportWidth, int viewportHeight);
    void drawBar (juce::Rectangle<float> barPx, float valueDb, float range, juce::uint32 rgb, float alpha, bool asymLayer);

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    Uniforms uniforms;
    StaticQuad quad;
    float width = 1.0f, height = 1.0f;
};
} // namespace tessival

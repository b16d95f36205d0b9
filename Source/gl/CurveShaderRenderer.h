#pragma once

#include <memory>

#include "gl/CurveDrawBounds.h"
#include "gl/CurveLut.h"
#include "gl/CurveViewWindow.h"
#include "gl/GlFloatTexture1D.h"
#include "gl/GlHelpers.h"
#include "gl/GlVertexBuffer.h"

namespace tessival
{
/*  One curve view's curve, drawn by a fragment shader from the curve's table: the haze between
    diagonal and curve, the curve line at constant thickness, and the glowing live level. The
    table arrives from the curve editor through a PendingCurveLut; the window is set every frame.
    Render thread only. */
class CurveShaderRenderer
{
public:
    void create (juce::OpenGLContext&);
    void release();
    bool isComplete() const noexcept { return program != nullptr && texture.isValid() && mesh.isValid(); }

    // Takes a table that arrived since the last frame into the texture.
    void upload (PendingCurveLut&);
    // Counts the tables taken, so a picture drawn from one knows when it is out of date.
    int uploadedTables() const noexcept { return tableVersion; }
    void setWindow (ViewWindow newWindow) noexcept { window = newWindow; }

    // areaPx: the curve view in physical pixels of the viewport, top-left origin.
    void drawCurveFill (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight);
    void drawCurveLine (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight, float thicknessPx,
                        juce::uint32 argb);
    // Where drawLiveIndicator draws for a level, added to areas.
    void addLiveIndicatorArea (juce::Rectangle<int> areaPx, float levelDb, std::vector<juce::Rectangle<float>>& areas);
    // A level outside the window draws nothing.
    void drawLiveIndicator (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight, float levelDb,
                            juce::uint32 argb, float glowStrength);

private:
    enum class Mode
    {
        fill,
        line,
        live
    };
    struct Draw
    {
        Mode mode = Mode::fill;
        float thicknessPx = 1.0f;
        Rgba line { 1.0f, 1.0f, 1.0f, 1.0f };
        Rgba curve { 1.0f, 1.0f, 1.0f, 0.0f };
        Rgba diagonal { 0.0f, 0.0f, 0.0f, 0.0f };
        float liveDb = 0.0f;
        float glow = 0.0f;
    };
    void draw (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight, const Draw&);
    bool prepareBounds (juce::Rectangle<int> areaPx);

    static constexpr float fadePower = 2.2f;

    ViewWindow window;
    CurveLut table = CurveLut::identity();
    int tableVersion = 0;
    CurveDrawBounds bounds;
    CurveDrawBounds::Rects rects;
    std::vector<float> vertices;

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    struct Uniforms
    {
        GLint curve = -1, areaNdc = -1, areaPxW = -1, areaPxH = -1, viewportPx = -1, viewMinDb = -1, viewMaxDb = -1,
              modelMinDb = -1, fadePower = -1, curveColorUp = -1, curveColorDown = -1, diagColor = -1,
              liveEnabled = -1, liveDbIn = -1, liveGlowStrength = -1, noFade = -1, drawMode = -1,
              lineThicknessPx = -1, lineColor = -1, outputShiftDb = -1;
    } uniforms;
    GlFloatTexture1D texture;
    GlVertexBuffer mesh; // the draw's rectangles, so only pixels it can reach are shaded
};
} // namespace tessival

#pragma once

#include <array>
#include <memory>

#include "gl/CurveViewWindow.h"
#include "gl/GlFloatTexture1D.h"
#include "gl/GlVertexBuffer.h"
#include "gl/DisplayLevels.h"
#include "gl/LevelHistory.h"

namespace tessival
{
/*  A curve view's level history drawn behind its curve: each series a fill from the left edge
    to its level, newest row on top, fading towards the bottom; all series of the view in one
    pass. The history itself outlives the
    GL objects, so a context re-creation keeps it. Render thread only. */
class HistoryGraphRenderer
{
public:
    explicit HistoryGraphRenderer (int curveIndex) noexcept : curve (curveIndex), history (curveIndex) {}

    void create (juce::OpenGLContext&);
    void release();
    bool isComplete() const noexcept { return program != nullptr && texture.isValid() && mesh.isValid(); }

    void push (const AnalysisFrame& frame, bool asymmetric) noexcept { history.push (frame, asymmetric); }
    void reset() noexcept { history.reset(); }
    bool isQuiet() const noexcept { return history.isQuiet(); }
    bool isAsymmetric() const noexcept { return history.isAsymmetric(); }

    /*  Takes the newest samples for the next draw and adds where the picture changes since the
        last prepare to changed. areaPx: the curve view in physical pixels of the viewport,
        top-left origin. */
    void prepare (juce::Rectangle<int> areaPx, ViewWindow window, int inputChannels, bool dimmed,
                  juce::RectangleList<int>& changed);
    // Draws what was prepared, over the fill's whole reach or only over the given rectangles.
    void draw (int viewportWidth, int viewportHeight, const std::vector<juce::Rectangle<float>>* only);

private:
    int curve;
    LevelHistory history;
    static constexpr int maxLayers = 4;
    std::array<float, LevelHistory::length> series {}, loudest {};
    std::array<float, LevelHistory::length * maxLayers> interleaved {};
    std::array<std::array<float, LevelHistory::length>, maxLayers> shown {}; // each layer's last prepared samples
    std::array<float, maxLayers * 4> colours {};
    int layerCount = 0;
    juce::Rectangle<int> area;
    ViewWindow shownWindow;
    std::vector<juce::Rectangle<float>> rects;
    std::vector<float> vertices;

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    struct Uniforms
    {
        GLint history = -1, viewMinDb = -1, viewMaxDb = -1, n = -1, colours = -1, layers = -1, areaNdc = -1,
              fadeTop = -1, fadeBottom = -1;
    } uniforms;
    GlFloatTexture1D texture;
    GlVertexBuffer mesh; // the fill's reach, so only pixels it can cover are shaded
};
} // namespace tessival

#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include <juce_opengl/juce_opengl.h>

namespace tessival
{
using Rgba = std::array<float, 4>;

// ARGB as the shaders want it: (r, g, b, a), each byte over 255.
Rgba toRgba (juce::uint32 argb) noexcept;
inline bool isTransparent (juce::uint32 argb) noexcept { return (argb >> 24) == 0; }

// Physical pixels with a top-left origin to normalised device coordinates.
juce::Point<float> pxToNdc (juce::Point<float> px, float viewportWidth, float viewportHeight) noexcept;
// An area in physical pixels as its edges in NDC: (left, top, right, bottom), for a vec4 uniform.
std::array<float, 4> areaToNdc (juce::Rectangle<int> areaPx, int viewportWidth, int viewportHeight) noexcept;
// Two triangles covering a rectangle in physical pixels, appended as NDC positions.
void appendRectTriangles (std::vector<float>& vertices, juce::Rectangle<float> px, int viewportWidth,
                          int viewportHeight);

/*  Compiles and links one program on the current context. The attributes are bound to
    locations 0, 1, ... in the order given, so every vertex buffer of the plug-in can feed every
    program: location 0 is always the position. nullptr when compiling or linking fails.
*/
std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext& context, const char* vertexSource,
                                                           const char* fragmentSource,
                                                           std::initializer_list<const char*> attributes);

// Uniform setters that skip locations the driver optimised away (-1).
void setUniform (GLint location, float value);
void setUniform (GLint location, float x, float y);
void setUniform (GLint location, const Rgba& value);
void setUniform (GLint location, juce::Rectangle<float> rect);
void setSamplerUnit (GLint location, int unit);

// Depth test and culling off with blending on: straight alpha, or premultiplied colour. The
// alpha is composited "over" in both, so a layer drawn into a clear texture comes out
// premultiplied and can be put over the picture later exactly as if drawn there directly.
void useStraightAlphaBlending();
void usePremultipliedBlending();

// Counts and clears the pending GL error flags.
int drainGlErrors();
} // namespace tessival

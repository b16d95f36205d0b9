#pragma once

namespace tessival
{
// GLSL functions shared by several programs, pasted after the "#version 150" line.

// Physical pixels with a top-left origin to clip space.
inline constexpr const char* pxToClipGlsl = R"(
vec4 pxToClip (vec2 px, vec2 viewport)
{
    return vec4 (px.x / viewport.x * 2.0 - 1.0, 1.0 - px.y / viewport.y * 2.0, 0.0, 1.0);
}
)";

// Signed distance in px from p to a rounded rectangle (x, y, w, h): negative inside.
inline constexpr const char* roundedRectDistanceGlsl = R"(
float roundedRectDistance (vec2 p, vec4 rect, float radius)
{
    vec2 halfSize = 0.5 * rect.zw;
    vec2 q = abs (p - (rect.xy + halfSize)) - halfSize + radius;
    return length (max (q, 0.0)) + min (max (q.x, q.y), 0.0) - radius;
}
)";
} // namespace tessival

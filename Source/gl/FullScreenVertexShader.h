#pragma once

namespace tessival
{
// Vertex stage of every program that shades the whole viewport from the full-screen quad; the
// fragment stage receives its position in NDC.
inline constexpr const char* fullScreenVertexShader = R"(#version 150
in vec2 aPos;
out vec2 vNdc;
void main()
{
    vNdc = aPos;
    gl_Position = vec4 (aPos, 0.0, 1.0);
}
)";
} // namespace tessival

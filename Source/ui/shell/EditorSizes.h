#pragma once

#include <algorithm>
#include <array>

namespace tessival
{
// The four window sizes the user picks from ("S", "M", "L", "XL"), each with and without the
// parameter panels. The editor is never resized any other way.
struct EditorSize
{
    int width = 0;
    int height = 0;
    bool operator== (const EditorSize&) const = default;
};

inline constexpr int numUiPresets = 4;
inline constexpr int defaultUiPreset = 1;

inline constexpr bool isValidUiPreset (int preset) noexcept { return preset >= 0 && preset < numUiPresets; }
inline constexpr int clampUiPreset (int preset) noexcept { return std::clamp (preset, 0, numUiPresets - 1); }

inline constexpr EditorSize editorSizeFor (int preset, bool showParams, int outputChannels) noexcept
{
    struct Row
    {
        int withParams, withoutParams, height;
    };
    constexpr std::array<Row, numUiPresets> rows {
        { { 985, 598, 490 }, { 1073, 861, 753 }, { 1168, 958, 850 }, { 1375, 1168, 1060 } }
    };

    const auto index = clampUiPreset (preset);
    const auto& row = rows[(std::size_t) index];
    EditorSize size { showParams ? row.withParams : row.withoutParams, row.height };

    // "M" on a mono or stereo output has no use for the room the surround rows need.
    if (index == 1 && outputChannels <= 2)
        size = { std::max (size.width - 48, 1), std::max (size.height - 48, 1) };
    return size;
}
} // namespace tessival

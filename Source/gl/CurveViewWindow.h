#pragma once

#include <algorithm>

namespace tessival
{
/*  The dB window a curve view shows on both axes. Both the curve editor (message thread) and the
    renderers (render thread) map through it, so it is a plain value copied across. */
struct ViewWindow
{
    static constexpr float floorDb = -84.0f; // the view never shows less
    static constexpr float minimumSpanDb = 12.0f;
    static constexpr float maximumSpanDb = 84.0f;

    float minDb = floorDb;
    float maxDb = 0.0f;

    float span() const noexcept { return maxDb - minDb > 0.000001f ? maxDb - minDb : 0.000001f; }
    // 0 at minDb, 1 at maxDb, not clamped.
    float fractionOf (float db) const noexcept { return (db - minDb) / span(); }
    float dbAt (float fraction) const noexcept { return minDb + fraction * (maxDb - minDb); }
    bool contains (float db) const noexcept { return db >= minDb && db <= maxDb; }
    float clamped (float db) const noexcept { return std::clamp (db, minDb, maxDb); }

    bool operator== (const ViewWindow&) const = default;
};

/*  The window asked for by two edges in any order, made legal: a span of 12 to 84 dB, shifted
    (not squeezed) back inside [-84, 0]. */
ViewWindow makeViewWindow (float a, float b) noexcept;
} // namespace tessival

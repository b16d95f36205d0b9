#pragma once

#include <algorithm>

namespace tessival
{
/*  The dB windows a curve view shows: one on the input axis and, shifted by outputShiftDb, one
    of the same span on the output axis. Equal spans keep a ratio's slope what it looks like; the
    shift lets a zoom keep any point, not only one on the unity line, under the pointer. Both the
    curve editor (message thread) and the renderers (render thread) map through it, so it is a
    plain value copied across. */
struct ViewWindow
{
    static constexpr float floorDb = -84.0f; // the view never shows less
    static constexpr float minimumSpanDb = 12.0f;
    static constexpr float maximumSpanDb = 84.0f;

    float minDb = floorDb;
    float maxDb = 0.0f;
    float outputShiftDb = 0.0f;

    float span() const noexcept { return maxDb - minDb > 0.000001f ? maxDb - minDb : 0.000001f; }
    // Input axis: 0 at minDb, 1 at maxDb, not clamped.
    float fractionOf (float db) const noexcept { return (db - minDb) / span(); }
    float dbAt (float fraction) const noexcept { return minDb + fraction * (maxDb - minDb); }
    bool contains (float db) const noexcept { return db >= minDb && db <= maxDb; }
    float clamped (float db) const noexcept { return std::clamp (db, minDb, maxDb); }

    // Output axis.
    float outputMinDb() const noexcept { return minDb + outputShiftDb; }
    float outputMaxDb() const noexcept { return maxDb + outputShiftDb; }
    float outputFractionOf (float db) const noexcept { return fractionOf (db - outputShiftDb); }
    float outputDbAt (float fraction) const noexcept { return dbAt (fraction) + outputShiftDb; }
    bool outputContains (float db) const noexcept { return contains (db - outputShiftDb); }
    float outputClamped (float db) const noexcept { return std::clamp (db, outputMinDb(), outputMaxDb()); }

    bool operator== (const ViewWindow&) const = default;
};

/*  The window asked for by two edges in any order, made legal: a span of 12 to 84 dB, shifted
    (not squeezed) back inside [-84, 0], the same on both axes. */
ViewWindow makeViewWindow (float a, float b) noexcept;

/*  The window with the given span whose input axis has inputDb at fraction fx of its width and
    whose output axis has outputDb at fraction fy of its height, each axis moved back inside
    [-84, 0] where it would leave it. The span is made legal first. */
ViewWindow viewWindowThrough (float span, float inputDb, float fx, float outputDb, float fy) noexcept;

// Zoomed by factor (above 1 narrows) around the point at fractions (fx, fy) of the view.
ViewWindow zoomedAround (const ViewWindow&, float factor, float fx, float fy) noexcept;
// Both axes moved by the same dB, so the curve slides along the unity line.
ViewWindow pannedBy (const ViewWindow&, float db) noexcept;
} // namespace tessival

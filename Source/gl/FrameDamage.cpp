/*
 * Collects what a frame must redraw: startFrame sets the viewport and whether all of it is
 * damaged, add clips and records areas, and within gives a pass the damaged parts of one area. A
 * whole frame records nothing, as within then returns the area itself.
 */
#include "gl/FrameDamage.h"

namespace tessival
{
void FrameDamage::startFrame (juce::Rectangle<int> viewportArea, bool everything)
{
    viewport = viewportArea;
    whole = everything;
    damaged.clear();
}

void FrameDamage::add (juce::Rectangle<float> area)
{
    // Rounded outward, so (10.2, 5.5, 3 × 2) becomes (10, 5, 4 × 3).
    const auto inside = area.getSmallestIntegerContainer().getIntersection (viewport);
    if (! whole && ! inside.isEmpty())
        damaged.add (inside);
}

void FrameDamage::add (const juce::RectangleList<int>& areas)
{
    for (const auto& area : areas)
        add (area.toFloat());
}

void FrameDamage::within (juce::Rectangle<int> area, std::vector<juce::Rectangle<float>>& rects) const
{
    rects.clear();
    const auto clip = area.getIntersection (viewport);
    if (whole)
    {
        if (! clip.isEmpty())
            rects.push_back (clip.toFloat());
        return;
    }
    for (const auto& rect : damaged)
        if (const auto part = rect.getIntersection (clip); ! part.isEmpty())
            rects.push_back (part.toFloat());
}
} // namespace tessival

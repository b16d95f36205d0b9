/*
 * Draws a segmented control in GL on the render thread while its model lives on the message
 * thread. Every setter changes the message-thread state and calls publish, which copies that state
 * under a spin lock and bumps a version counter. draw starts with takeSnapshot, which copies the
 * published state into the frame. It then creates GL objects once per context, rebuilds label
 * textures when the text, scale or resolution changed, and fills the background, border,
 * selection, labels and dots. contextClosing frees every GL object. contains, dotAt and indexAt
 * test against the message-thread bounds, not the frame.
 */
#include "ui/controls/GlSegmentedControl.h"

#include <algorithm>

using namespace juce::gl;

namespace tessival
{
namespace
{
// Only the first three segments get a dot, which matches the three-element arrays in Dots. Fewer
// items give fewer dots.
int dotCount (int itemCount) noexcept { return std::min (itemCount, 3); }
} // namespace

GlSegmentedControl::GlSegmentedControl()
{
    // onChange is looked up when the model fires, so it may be assigned after construction.
    model.onChange = [this] (int index)
    {
        if (onChange != nullptr)
            onChange (index);
    };
    // This first publish raises the labels revision to 1, which differs from the frame's 0, so the
    // first draw copies the items.
    publish (true);
}

void GlSegmentedControl::setItems (const juce::StringArray& newItems)
{
    model.setItems (newItems);
    publish (true);
}

void GlSegmentedControl::select (int index, bool notify)
{
    // The state is published only when model.select reports a change.
    if (model.select (index, notify))
        publish (false);
}

int GlSegmentedControl::indexAt (float x) const noexcept
{
    // The model splits the control's editor-space width, minus the inset on both sides, into equal
    // segments starting from the left edge.
    return model.indexAt (x, bounds.getX(), bounds.getWidth(), model.style.inset);
}

void GlSegmentedControl::setColours (juce::Colour background, juce::Colour selectedSegment)
{
    model.style.background = background;
    model.style.selectedSegment = selectedSegment;
    publish (false);
}

void GlSegmentedControl::setTextColours (juce::Colour text, juce::Colour selectedText)
{
    model.style.text = text;
    model.style.selectedText = selectedText;
    publish (true); // the colours are baked into the label textures
}

void GlSegmentedControl::setCornerRadius (float radius)
{
    // A negative radius clamps to 0. draw treats 0 as fully rounded ends of half the height.
    model.style.cornerRadius = std::max (radius, 0.0f);
    publish (false);
}

void GlSegmentedControl::setBorder (float thickness, juce::Colour colour)
{
    model.style.borderThickness = std::max (thickness, 0.0f);
    model.style.border = colour;
    publish (false);
}

void GlSegmentedControl::setFont (const juce::Font& font)
{
    model.style.font = font;
    publish (true);
}

void GlSegmentedControl::setBounds (juce::Rectangle<float> editorBounds)
{
    bounds = editorBounds;
    publish (false);
}

void GlSegmentedControl::setDots (const Dots& newDots)
{
    dots = newDots;
    publish (false);
}

bool GlSegmentedControl::contains (juce::Point<float> editorPoint) const noexcept
{
    // Negative trims grow the rectangle. For example, bounds 100x30 at (10,50) accept x from -6 to
    // 126 and y from 12 to 88.
    return bounds.withTrimmedLeft (-hoverGrowthSides)
        .withTrimmedRight (-hoverGrowthSides)
        .withTrimmedTop (-hoverGrowthAbove)
        .withTrimmedBottom (-hoverGrowthBelow)
        .contains (editorPoint);
}

int GlSegmentedControl::dotAt (juce::Point<float> editorPoint) const noexcept
{
    // Hidden dots, or dots at an opacity of 0.001 or less, cannot be hit; drawDots skips the same
    // cases.
    if (! dots.visible || dots.opacity <= 0.001f)
        return -1;

    const auto count = dotCount (model.size());
    const auto inset = model.style.inset;
    // The max keeps the division defined when there are no items.
    const auto spacing = (bounds.getWidth() - 2.0f * inset) / (float) std::max (count, 1);
    const auto centreY = bounds.getY() - 10.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto centreX = bounds.getX() + inset + spacing * ((float) i + 0.5f);
        // The hit square is 17 px on a side (twice 8.5) around each dot's centre.
        if (std::abs (editorPoint.x - centreX) <= dotHitHalfSize &&
            std::abs (editorPoint.y - centreY) <= dotHitHalfSize)
            return i;
    }
    return -1;
}

void GlSegmentedControl::publish (bool labelsChanged)
{
    juce::StringArray items; // declared before the lock, so the old items are freed after it
    if (labelsChanged)
        items = model.items();

    // Everything the render thread reads is copied while the lock is held, so takeSnapshot never
    // sees half a change. The only heavy work, the items copy, happened above before the lock was
    // taken.
    const juce::SpinLock::ScopedLockType lock (publishedLock);
    published.selected = model.selected();
    published.style = model.style;
    published.bounds = bounds;
    published.dots = dots;
    if (labelsChanged)
    {
        // The swap leaves the old items in the local, which frees them after the lock is released.
        // The revision bump tells takeSnapshot to copy the new items.
        published.items.swapWith (items);
        ++published.labelsRevision;
    }
    // The counter rises on every publish, including bounds, colour or dot changes, so a change in
    // version() means the control needs drawing again.
    publications.fetch_add (1, std::memory_order_acq_rel);
}

void GlSegmentedControl::takeSnapshot()
{
    const juce::SpinLock::ScopedLockType lock (publishedLock);
    // Items are copied only when the revision has moved. This keeps the render thread from
    // allocating on frames where only the selection, colours or bounds changed.
    if (frame.labelsRevision != published.labelsRevision)
    {
        frame.items = published.items;
        frame.labelsRevision = published.labelsRevision;
    }
    frame.selected = published.selected;
    frame.style = published.style;
    frame.bounds = published.bounds;
    frame.dots = published.dots;
}

void GlSegmentedControl::prepareGl (juce::OpenGLContext& context)
{
    // Once per context: a program that failed to compile stays missing rather than being
    // compiled again every frame.
    if (glContext == &context)
        return;
    // A new context first drops what was made for the previous one and resets the built-labels
    // state.
    contextClosing();
    shapes.create (context);
    images.create (context);
    glContext = &context;
}

void GlSegmentedControl::updateLabels (float scale, float resolutionFactor)
{
    // Labels are rebuilt when the items change or when the scale or resolution moves by more than
    // 0.001. contextClosing sets the built revision to -1, so a new context always rebuilds.
    if (labelsBuiltRevision == frame.labelsRevision && std::abs (scale - labelsBuiltScale) <= 0.001f &&
        std::abs (resolutionFactor - labelsBuiltFactor) <= 0.001f)
        return;

    // Both texture sets are rendered at the font height times the resolution factor, one in each
    // text colour. A change of selection therefore only switches which set is used.
    const auto sizePx = frame.style.font.getHeight() * resolutionFactor;
    labels.rebuild (frame.items, frame.style.font, sizePx, frame.style.text);
    selectedLabels.rebuild (frame.items, frame.style.font, sizePx, frame.style.selectedText);
    labelsBuiltRevision = frame.labelsRevision;
    labelsBuiltScale = scale;
    labelsBuiltFactor = resolutionFactor;
}

void GlSegmentedControl::draw (juce::OpenGLContext& context, int viewportWidth, int viewportHeight, float scale,
                               float resolutionFactor, juce::Point<int> glRegionOrigin)
{
    // Without an active context nothing is drawn and no snapshot is taken.
    if (! context.isActive())
        return;
    takeSnapshot();
    if (frame.bounds.isEmpty() || frame.items.isEmpty())
        return;

    prepareGl (context);
    const auto s = std::max (scale, 0.01f);
    // The label resolution is at least the scale, so labels are never rendered coarser than they
    // are shown. For example, scale 2 with factor 1 gives f = 2, and the textures are shown at s /
    // f = 1.
    const auto f = std::max ({ resolutionFactor, s, 0.01f });
    updateLabels (s, f);

    const auto& style = frame.style;
    // Bounds move into viewport px by subtracting the GL origin and scaling, then shrink by the
    // scaled inset. Bounds (100,40,200,30), origin (0,0), scale 2 and inset 2 give the area
    // (204,84,392,52).
    const auto area = ((frame.bounds - glRegionOrigin.toFloat()) * s).reduced (style.inset * s);
    const auto segmentWidth = area.getWidth() / (float) frame.items.size();
    // A radius of 0 means pill ends: half the area's height.
    const auto radius = style.cornerRadius > 0.0f ? style.cornerRadius * s : area.getHeight() * 0.5f;
    const RoundedRectMask outline { area, radius };

    shapes.fill (area, radius, style.background.getARGB(), viewportWidth, viewportHeight);
    if (style.borderThickness > 0.0f && ! style.border.isTransparent())
        shapes.stroke (area, radius, style.borderThickness * s, style.border.getARGB(), viewportWidth, viewportHeight);

    // The selection's radius is capped at half the height, and it is drawn through the outline
    // mask so its corners follow the control's rounded ends.
    const juce::Rectangle<float> selected { area.getX() + (float) frame.selected * segmentWidth, area.getY(),
                                            segmentWidth, area.getHeight() };
    shapes.fill (selected, std::min (area.getHeight() * 0.5f, radius), style.selectedSegment.getARGB(), viewportWidth,
                 viewportHeight, outline);

    drawLabels (area, segmentWidth, s / f, viewportWidth, viewportHeight);
    drawDots (area, segmentWidth, s, viewportWidth, viewportHeight);
    glDisable (GL_BLEND);
}

juce::Rectangle<float> GlSegmentedControl::drawnArea (float scale, juce::Point<int> glRegionOrigin) const noexcept
{
    if (frame.bounds.isEmpty() || frame.items.isEmpty())
        return {};
    const auto s = std::max (scale, 0.01f);
    // The dots sit above the bounds, so the top grows by the dot offset plus the ring's outer
    // radius and width. At scale 1 that is 12 + 4.2 + 0.65 + 1.25 = 18.1 px, and a further 2
    // scaled px on every side covers the border.
    const auto aboveForDots = (dotOffset + dotRadius + dotRingExtra + dotRingWidth) * s;
    return ((frame.bounds - glRegionOrigin.toFloat()) * s).withTrimmedTop (-aboveForDots).expanded (2.0f * s);
}

void GlSegmentedControl::drawLabels (juce::Rectangle<float> area, float segmentWidth, float shownScale,
                                     int viewportWidth, int viewportHeight)
{
    for (int i = 0; i < frame.items.size(); ++i)
    {
        // Picks the texture baked in the colour that matches this segment's state. A missing
        // texture is skipped.
        const auto* label = (i == frame.selected ? selectedLabels : labels).get (i);
        if (label == nullptr)
            continue;
        // Each texture is shown at shownScale (s / f) times its pixel size. It is centred in its
        // segment with its corner rounded to whole viewport px.
        const auto width = (float) label->widthPx * shownScale;
        const auto height = (float) label->heightPx * shownScale;
        const auto left = std::round (area.getX() + (float) i * segmentWidth + segmentWidth * 0.5f - width * 0.5f);
        const auto top = std::round (area.getCentreY() - height * 0.5f);
        images.drawPremultiplied (label->texture.getTextureID(), { left, top, width, height }, viewportWidth,
                                  viewportHeight);
    }
}

void GlSegmentedControl::drawDots (juce::Rectangle<float> area, float segmentWidth, float scale, int viewportWidth,
                                   int viewportHeight)
{
    // Opacity is clamped to 0..1 and then scales every alpha below.
    const auto opacity = juce::jlimit (0.0f, 1.0f, frame.dots.opacity);
    if (! frame.dots.visible || opacity <= 0.001f)
        return;

    const auto r = (dotRadius + dotRingExtra) * scale;
    for (int i = 0; i < dotCount (frame.items.size()); ++i)
    {
        const auto hovered = frame.dots.hovered[(size_t) i];
        // Each dot sits over its segment's centre, dotOffset scaled px above the area's top.
        const juce::Point<float> centre { area.getX() + ((float) i + 0.5f) * segmentWidth,
                                          area.getY() - dotOffset * scale };
        const auto square = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);
        // A dot that is on is filled with the selected-segment colour. A dot that is off gets a
        // dark fill and a white ring. Hover raises each alpha.
        if (frame.dots.on[(size_t) i])
        {
            const auto alpha = (hovered ? 0.68f : 0.52f) * opacity;
            shapes.fill (square, r, frame.style.selectedSegment.withAlpha (alpha).getARGB(), viewportWidth,
                         viewportHeight);
        }
        else
        {
            const auto fillAlpha = (hovered ? 0.34f : 0.24f) * opacity;
            const auto ringAlpha = (hovered ? 0.72f : 0.48f) * opacity;
            shapes.fill (square, r, juce::Colours::black.withAlpha (fillAlpha).getARGB(), viewportWidth,
                         viewportHeight);
            shapes.stroke (square, r, dotRingWidth * scale, juce::Colours::white.withAlpha (ringAlpha).getARGB(),
                           viewportWidth, viewportHeight);
        }
    }
}

void GlSegmentedControl::contextClosing()
{
    // Releases every GL object and forgets the context, so the next prepareGl creates them again.
    // The -1 forces the labels to be rebuilt.
    labels.release();
    selectedLabels.release();
    shapes.release();
    images.release();
    glContext = nullptr;
    labelsBuiltRevision = -1;
}
} // namespace tessival

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include <juce_opengl/juce_opengl.h>

#include "gl/CentredLabelTextures.h"
#include "gl/ImageQuadRenderer.h"
#include "gl/MaskedRoundedRectRenderer.h"
#include "ui/controls/SegmentedModel.h"

namespace tessival
{
/*  The segmented picker's twin for the part of the editor that the GL surface covers: the same
    model, drawn by the render pass in GL, with up to three indicator dots above the first three
    segments. It is not a component; the editor places it, routes the mouse to it and asks it to
    draw. Everything but draw and contextClosing belongs to the message thread.
*/
class GlSegmentedControl
{
public:
    using Model = SegmentedModel<GlSegmentedControl>;
    using Listener = Model::Listener;

    struct Dots
    {
        bool visible = false;
        float opacity = 0.0f;
        std::array<bool, 3> on { true, true, true };
        std::array<bool, 3> hovered {};
    };

    static constexpr float dotRadius = 4.2f, dotRingExtra = 0.65f, dotOffset = 12.0f;
    static constexpr float dotHitHalfSize = 8.5f, dotRingWidth = 1.25f;
    static constexpr float hoverGrowthSides = 16.0f, hoverGrowthAbove = 38.0f, hoverGrowthBelow = 8.0f;

    GlSegmentedControl();

    void setItems (const juce::StringArray& newItems);
    const juce::StringArray& getItems() const noexcept { return model.items(); }
    int getNumItems() const noexcept { return model.size(); }
    void select (int index, bool notify);
    int getSelectedIndex() const noexcept { return model.selected(); }
    // The segment under x, in the editor's logical px.
    int indexAt (float x) const noexcept;

    void setColours (juce::Colour background, juce::Colour selectedSegment);
    void setTextColours (juce::Colour text, juce::Colour selectedText);
    void setCornerRadius (float radius);
    void setBorder (float thickness, juce::Colour colour);
    void setFont (const juce::Font& font);
    const SegmentedStyle& getStyle() const noexcept { return model.style; }
    float getInset() const noexcept { return model.style.inset; }

    // In the editor's logical px.
    void setBounds (juce::Rectangle<float> editorBounds);
    juce::Rectangle<float> getBounds() const noexcept { return bounds; }
    void setDots (const Dots& newDots);
    const Dots& getDots() const noexcept { return dots; }

    void setDragging (bool isDragging) noexcept { dragging = isDragging; }
    bool isDragging() const noexcept { return dragging; }

    // Inside the bounds grown by the area in which the pointer reveals the dots.
    bool contains (juce::Point<float> editorPoint) const noexcept;
    // The dot under the point, or -1; only visible dots can be hit.
    int dotAt (juce::Point<float> editorPoint) const noexcept;

    void addListener (Listener* listener) { model.addListener (listener); }
    void removeListener (Listener* listener) { model.removeListener (listener); }
    std::function<void (int)> onChange;

    // Render thread. Rectangles become physical px of the viewport by subtracting the GL region's
    // origin and multiplying by the scale; labels are rendered resolutionFactor times their
    // logical size and shown at scale.
    void draw (juce::OpenGLContext& context, int viewportWidth, int viewportHeight, float scale, float resolutionFactor,
               juce::Point<int> glRegionOrigin);
    void contextClosing();
    // Render thread: every pixel the last draw may have touched, dots included, in the same
    // physical px.
    juce::Rectangle<float> drawnArea (float scale, juce::Point<int> glRegionOrigin) const noexcept;

    // Grows with every publication: a changed count means the control needs drawing again.
    std::uint32_t version() const noexcept { return publications.load (std::memory_order_acquire); }

private:
    // What one frame draws.
    struct Snapshot
    {
        juce::StringArray items;
        int labelsRevision = 0;
        int selected = 0;
        SegmentedStyle style;
        juce::Rectangle<float> bounds;
        Dots dots;
    };

    void publish (bool labelsChanged);
    void takeSnapshot();
    void prepareGl (juce::OpenGLContext& context);
    void updateLabels (float scale, float resolutionFactor);
    void drawLabels (juce::Rectangle<float> area, float segmentWidth, float shownScale, int viewportWidth,
                     int viewportHeight);
    void drawDots (juce::Rectangle<float> area, float segmentWidth, float scale, int viewportWidth, int viewportHeight);

    // Message thread.
    Model model { *this };
    juce::Rectangle<float> bounds;
    Dots dots;
    bool dragging = false;

    // The model reaches the render thread as a snapshot: the message thread publishes a copy
    // after every change, and the render thread copies it once per frame. The spin lock is held
    // only for those copies; the items, the one part that allocates, are swapped in on the
    // message thread and copied on the render thread only when they changed.
    juce::SpinLock publishedLock;
    Snapshot published;
    std::atomic<std::uint32_t> publications { 0 };

    // Render thread.
    Snapshot frame;
    juce::OpenGLContext* glContext = nullptr;
    MaskedRoundedRectRenderer shapes;
    ImageQuadRenderer images;
    CentredLabelTextures labels, selectedLabels;
    int labelsBuiltRevision = -1;
    float labelsBuiltScale = 0.0f, labelsBuiltFactor = 0.0f;
};
} // namespace tessival

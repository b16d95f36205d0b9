#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gl/CurveViewWindow.h"
#include "model/TransferCurve.h"

namespace tessival
{
// The In/Out readout: a point of the curve with its levels, a ring when hovered, text when latched.
struct ReadoutState
{
    bool visible = false;
    bool textShown = false;
    bool ringShown = false;
    float inDb = -84.0f;
    float outDb = -84.0f;
    float deltaDb = 0.0f; // out minus in
    float opacity = 1.0f;

    bool operator== (const ReadoutState&) const = default;
};

// One pill of the segment-kind toggle, in the curve view's logical pixels.
struct SegmentToggleSlot
{
    bool visible = false;
    int segment = -1;
    bool currentLinear = false;
    juce::Rectangle<float> pill, lineOption, curveOption;
    float opacity = 1.0f;

    bool operator== (const SegmentToggleSlot&) const = default;
};

// The current toggle (a) and the one fading out while the pointer moved to another segment (b).
struct SegmentToggleState
{
    enum Option
    {
        noOption = 0,
        lineOption = 1,
        curveOption = 2
    };

    SegmentToggleSlot a, b;
    int hoveredOption = noOption; // of slot a

    bool operator== (const SegmentToggleState&) const = default;
};

struct SoloBadgeState
{
    bool visible = false;
    bool active = false;
    bool hovered = false;
    juce::Rectangle<float> rect; // logical px of the curve view
    juce::uint32 accent = 0xffffffff;
    float opacity = 1.0f;

    bool operator== (const SoloBadgeState&) const = default;
};

// Everything the overlay of one curve view draws, as one consistent copy.
struct CurveOverlayState
{
    std::vector<CurveNode> nodes;
    juce::String centreText; // "MID", "SIDE" or empty
    ReadoutState readout;
    SegmentToggleState toggle;
    SoloBadgeState solo;
    ViewWindow window;
};

/*  The hand-over of one curve view's overlay from its curve editor (message thread, the publish
    calls) to the render thread (copyTo). Both sides hold the lock only while copying. */
class CurveOverlayPublication
{
public:
    CurveOverlayPublication() { state.nodes.reserve (64); }

    void publishNodes (const std::vector<CurveNode>& nodes) { publish ([&] { state.nodes = nodes; }); }
    void publishCentreText (const juce::String& text) { publish ([&] { state.centreText = text; }); }
    void publishReadout (const ReadoutState& readout) { publish ([&] { state.readout = readout; }); }
    void publishSegmentToggle (const SegmentToggleState& toggle) { publish ([&] { state.toggle = toggle; }); }
    void publishSolo (const SoloBadgeState& solo) { publish ([&] { state.solo = solo; }); }
    void publishWindow (ViewWindow window) { publish ([&] { state.window = window; }); }

    // Copies into a record the caller keeps, so the node list's storage is reused frame after frame.
    void copyTo (CurveOverlayState& destination) const { withLock ([&] { destination = state; }); }

    // Grows with every publication: a changed count means the view needs drawing again.
    std::uint32_t version() const noexcept { return publications.load (std::memory_order_acquire); }

private:
    template <typename Fn>
    void withLock (Fn&& fn) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        fn();
    }

    template <typename Fn>
    void publish (Fn&& fn)
    {
        withLock (std::forward<Fn> (fn));
        publications.fetch_add (1, std::memory_order_acq_rel);
    }

    mutable std::mutex mutex;
    CurveOverlayState state;
    std::atomic<std::uint32_t> publications { 0 };
};
} // namespace tessival

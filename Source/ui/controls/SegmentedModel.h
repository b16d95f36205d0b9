#pragma once

#include <cmath>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/Fonts.h"

namespace tessival
{
// How a row of segments looks; shared by the software picker and its GL-drawn twin.
struct SegmentedStyle
{
    juce::Colour background { 0xff555555 };
    juce::Colour selectedSegment { 0xffffa500 };
    juce::Colour text { 0xd9ffffff };
    juce::Colour selectedText { 0xe6000000 };
    float cornerRadius = 0.0f; // 0: half the height
    float inset = 2.0f;
    float borderThickness = 0.0f;
    juce::Colour border { juce::Colours::transparentBlack };
    float dividerWidth = 1.0f;
    juce::Colour divider { 0x40000000 };
    juce::Font font = makeFont (13.0f);
};

/*  Items and the one selected index of a segmented control, with its change notifications.
    Owner is the control the listeners are told about. Message thread only. */
template <typename Owner> class SegmentedModel
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void segmentSelected (Owner& control, int newIndex) = 0;
    };

    explicit SegmentedModel (Owner& ownerToReport) : owner (ownerToReport) {}

    const juce::StringArray& items() const noexcept { return itemTexts; }
    int size() const noexcept { return itemTexts.size(); }
    int selected() const noexcept { return selectedIndex; }

    // Keeps the selection inside the new items; true when the selection moved.
    bool setItems (const juce::StringArray& newItems)
    {
        itemTexts = newItems;
        const auto clamped = clampIndex (selectedIndex);
        const bool moved = clamped != selectedIndex;
        selectedIndex = clamped;
        return moved;
    }

    // True when the selection changed. With notify, onChange and then every listener hear it.
    bool select (int index, bool notify)
    {
        const auto clamped = clampIndex (index);
        if (clamped == selectedIndex)
            return false;

        selectedIndex = clamped;
        if (notify)
        {
            if (onChange != nullptr)
                onChange (clamped);
            listeners.call ([this, clamped] (Listener& l) { l.segmentSelected (owner, clamped); });
        }
        return true;
    }

    // Index of the segment under x for a control spanning [left, left + width) with the given inset.
    int indexAt (float x, float left, float width, float inset) const noexcept
    {
        if (itemTexts.isEmpty())
            return 0;
        const auto segment = std::max (width - 2.0f * inset, 0.0f) / (float) itemTexts.size();
        if (segment <= 0.0f)
            return 0;
        return clampIndex ((int) std::floor ((x - (left + inset)) / segment));
    }

    int clampIndex (int index) const noexcept
    {
        if (index < 0 || itemTexts.isEmpty())
            return 0;
        return std::min (index, itemTexts.size() - 1);
    }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    std::function<void (int)> onChange;
    SegmentedStyle style;

private:
    Owner& owner;
    juce::StringArray itemTexts;
    int selectedIndex = 0;
    juce::ListenerList<Listener> listeners;
};
} // namespace tessival

// The GL-drawn segmented control's model side: where the pointer counts as over it, which dot
// a press hits, and selection with its notifications. No GL needed.
#include <gtest/gtest.h>

#include "ui/controls/GlSegmentedControl.h"

using namespace tessival;

namespace
{
// Records each index in the order it is announced, so a test can compare the listener's sequence
// with what onChange received.
struct CountingListener final : GlSegmentedControl::Listener
{
    void segmentSelected (GlSegmentedControl&, int newIndex) override { heard.push_back (newIndex); }
    std::vector<int> heard;
};

// The editor's curve selector at its smallest window size.
struct Selector
{
    Selector()
    {
        control.setItems ({ "Stereo", "Mid", "Side" });
        // The right edge is at 721 and the bottom at 460. The tests below reach their numbers from
        // these bounds and a 2-pixel inset, which leaves 216 pixels across from x 503.
        control.setBounds ({ 501, 434, 220, 26 });
    }

    // Each call replaces the whole Dots setting. Opacity 0.001 still counts as hidden for hits,
    // while 0.002 counts as shown.
    void showDots (float opacity)
    {
        GlSegmentedControl::Dots dots;
        dots.visible = true;
        dots.opacity = opacity;
        control.setDots (dots);
    }

    GlSegmentedControl control;
};
} // namespace

// The hover area runs from x 485 to 737 and from y 396 to 468. It includes its left and top edges
// and excludes points just past them.
TEST (GlSegmentedControl, HoverAreaReachesSixteenToTheSidesThirtyEightAboveAndEightBelow)
{
    Selector s;
    auto& c = s.control;
    EXPECT_TRUE (c.contains ({ 501 - 16, 434 - 38 }));
    EXPECT_TRUE (c.contains ({ 721 + 15.9f, 460 + 7.9f }));
    EXPECT_FALSE (c.contains ({ 501 - 16.1f, 440 }));
    EXPECT_FALSE (c.contains ({ 721 + 16.1f, 440 }));
    EXPECT_FALSE (c.contains ({ 600, 434 - 38.1f }));
    EXPECT_FALSE (c.contains ({ 600, 460 + 8.1f }));
}

TEST (GlSegmentedControl, DotsAreHitOnlyWhileVisible)
{
    Selector s;
    // The first dot's centre is 501 + 2 + 216/6 = 539 across and 10 above the top, at 424.
    const juce::Point<float> firstDot { 501 + 2 + 216.0f / 6.0f, 434 - 10 };
    EXPECT_EQ (s.control.dotAt (firstDot), -1);
    s.showDots (0.001f);
    EXPECT_EQ (s.control.dotAt (firstDot), -1);
    s.showDots (0.002f);
    EXPECT_EQ (s.control.dotAt (firstDot), 0);
}

TEST (GlSegmentedControl, EachDotOwnsASquareOfHalfSizeEightAndAHalfAboveItsSegment)
{
    Selector s;
    s.showDots (1.0f);
    const auto spacing = 216.0f / 3.0f;
    for (int i = 0; i < 3; ++i)
    {
        // With three items the spacing is 72, so segment 1 centres at 503 + 72 × 1.5 = 611.
        const juce::Point<float> centre { 503 + spacing * ((float) i + 0.5f), 424 };
        EXPECT_EQ (s.control.dotAt (centre), i);
        EXPECT_EQ (s.control.dotAt (centre + juce::Point<float> (8.5f, -8.5f)), i);
        EXPECT_EQ (s.control.dotAt (centre + juce::Point<float> (-8.6f, 0)), -1);
        EXPECT_EQ (s.control.dotAt (centre + juce::Point<float> (0, 8.6f)), -1);
    }

    // Never more than three dots, spread over the whole width.
    s.control.setItems ({ "A", "B", "C", "D", "E" });
    // Five items still give three dots over 216 pixels, so the third dot centres at 503 + 180 =
    // 683.
    EXPECT_EQ (s.control.dotAt ({ 503 + spacing * 2.5f, 424 }), 2);
    s.control.setItems ({ "A", "B" });
    // Two items give a spacing of 108, so the second dot centres at 665.
    EXPECT_EQ (s.control.dotAt ({ 503 + 108.0f * 1.5f, 424 }), 1);
    s.control.setItems ({});
    EXPECT_EQ (s.control.dotAt ({ 503 + 36.0f, 424 }), -1);
}

TEST (GlSegmentedControl, SelectionIsClampedAndEachChangeHeardOnce)
{
    Selector s;
    CountingListener listener;
    std::vector<int> changes;
    s.control.addListener (&listener);
    s.control.onChange = [&changes] (int index) { changes.push_back (index); };

    // 7 is clamped to 2 and announced. Repeating 2 changes nothing and is not heard. -3 is clamped
    // to 0 without notifying. Then 1 is announced, which gives the sequence {2, 1}.
    s.control.select (7, true);
    s.control.select (2, true);
    s.control.select (-3, false);
    s.control.select (1, true);
    EXPECT_EQ (s.control.getSelectedIndex(), 1);
    EXPECT_EQ (changes, (std::vector<int> { 2, 1 }));
    EXPECT_EQ (listener.heard, (std::vector<int> { 2, 1 }));

    // Shrinking to one item clamps the selection to 0, and every x then maps to segment 0.
    s.control.setItems ({ "Only" });
    EXPECT_EQ (s.control.getSelectedIndex(), 0);
    EXPECT_EQ (s.control.indexAt (600), 0);
    s.control.removeListener (&listener);
}

TEST (GlSegmentedControl, PointerPositionPicksTheSegmentInsideTheInset)
{
    Selector s;
    // Each segment is 72 pixels wide from x 503, so 575.1 falls in segment 1. Positions outside
    // the inset are clamped to the first or last segment.
    EXPECT_EQ (s.control.indexAt (503), 0);
    EXPECT_EQ (s.control.indexAt (503 + 72.1f), 1);
    EXPECT_EQ (s.control.indexAt (719.9f), 2);
    EXPECT_EQ (s.control.indexAt (400), 0);
    EXPECT_EQ (s.control.indexAt (900), 2);
}

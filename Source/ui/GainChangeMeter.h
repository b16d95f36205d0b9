#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  The meter strip right of the curve view. Its bars are drawn by the editor's GL pass; the
    component keeps the strip's place in the layout. Clicks fall through to the editor, which
    owns the UI-size button in the strip's corner. */
class GainChangeMeter final : public juce::Component
{
public:
    GainChangeMeter() { setInterceptsMouseClicks (false, false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainChangeMeter)
};
} // namespace tessival

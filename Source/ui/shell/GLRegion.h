#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  The component the OpenGL context renders into. It draws nothing itself, and the mouse goes
    through it to the curve editors behind, which work on the same area. */
class GLRegion final : public juce::Component
{
public:
    GLRegion();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLRegion)
};
} // namespace tessival

/*
 * Maps channel counts and typed names to channel layouts through one fixed table. The table's
 * order sets the listed names and which entry wins among layouts of the same size.
 */
#include "Layouts.h"

namespace tessival::render
{
namespace
{
using Set = juce::AudioChannelSet;

const std::vector<std::pair<const char*, Set>>& namedLayouts()
{
    static const std::vector<std::pair<const char*, Set>> layouts {
        { "mono", Set::mono() },
        { "stereo", Set::stereo() },
        { "lcr", Set::createLCR() },
        { "lrs", Set::createLRS() },
        { "lcrs", Set::createLCRS() },
        { "quad", Set::quadraphonic() },
        { "5.0", Set::create5point0() },
        { "5.1", Set::create5point1() },
        { "6.0", Set::create6point0() },
        { "6.1", Set::create6point1() },
        { "7.0", Set::create7point0() },
        { "7.1", Set::create7point1() },
        { "7.0.2", Set::create7point0point2() },
        { "7.1.2", Set::create7point1point2() },
        { "7.0.4", Set::create7point0point4() },
        { "7.1.4", Set::create7point1point4() },
        { "7.1.6", Set::create7point1point6() },
        { "9.1.6", Set::create9point1point6() },
    };
    return layouts;
}
} // namespace

juce::AudioChannelSet layoutForChannelCount (int channels)
{
    // Twelve channels map to 7.1.4 before the framework is asked.
    if (channels == 12)
        return Set::create7point1point4();
    auto set = Set::namedChannelSet (channels);
    // When the framework has no set for the count, the first table entry of that size wins; if
    // none matches, the disabled set comes back.
    if (set.isDisabled())
        for (const auto& [name, layout] : namedLayouts())
            if (layout.size() == channels)
                return layout;
    return set;
}

juce::AudioChannelSet layoutNamed (const juce::String& name)
{
    // Matching ignores case; an unknown name gives a default-constructed set.
    for (const auto& [layoutName, layout] : namedLayouts())
        if (name.equalsIgnoreCase (layoutName))
            return layout;
    return {};
}

juce::String knownLayoutNames()
{
    juce::StringArray names;
    for (const auto& [name, layout] : namedLayouts())
        names.add (name);
    return names.joinIntoString (", ");
}
} // namespace tessival::render

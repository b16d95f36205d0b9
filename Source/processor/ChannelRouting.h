#pragma once

#include <utility>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival
{
// How a main-bus channel takes part in detection and gain: left- and right-type channels
// work in pairs, centre and LFE channels can feed the detector, everything else is "other".
enum class ChannelRole
{
    leftSide,
    rightSide,
    centre,
    lfe,
    other
};

ChannelRole roleOf (juce::AudioChannelSet::ChannelType type) noexcept;

std::vector<ChannelRole> channelRolesOf (const juce::AudioChannelSet& layout);

// (left index, right index) for every left/right type pair present, in a fixed order of pair
// kinds (front first). A left or right channel without its partner belongs to no pair.
std::vector<std::pair<int, int>> channelPairsOf (const juce::AudioChannelSet& layout);
} // namespace tessival

/*
 * Sorts a layout's channel types into detection and gain roles, and finds the left/right partner
 * pairs among them. roleOf is a pure switch on the type. channelRolesOf applies it in the layout's
 * channel order, so element i is the role of channel i. channelPairsOf looks up each known kind of
 * pair by type and keeps only those whose two channels are both present. In a 5.1 layout of L R C
 * LFE Ls Rs, for example, the pairs are (0,1) and (4,5), and centre and LFE belong to none.
 */
#include "processor/ChannelRouting.h"

namespace tessival
{
using Type = juce::AudioChannelSet::ChannelType;

ChannelRole roleOf (Type type) noexcept
{
    switch (type)
    {
        case Type::left: case Type::leftSurround: case Type::leftCentre: case Type::leftSurroundSide:
        case Type::topFrontLeft: case Type::topRearLeft: case Type::leftSurroundRear: case Type::wideLeft:
        case Type::topSideLeft: case Type::bottomFrontLeft: case Type::proximityLeft: case Type::bottomSideLeft:
        case Type::bottomRearLeft:
            // Every left-type channel, whether front, surround, top, bottom, wide or proximity,
            // works on the left side of a pair.
            return ChannelRole::leftSide;

        case Type::right: case Type::rightSurround: case Type::rightCentre: case Type::rightSurroundSide:
        case Type::topFrontRight: case Type::topRearRight: case Type::rightSurroundRear: case Type::wideRight:
        case Type::topSideRight: case Type::bottomFrontRight: case Type::proximityRight: case Type::bottomSideRight:
        case Type::bottomRearRight:
            return ChannelRole::rightSide;

        case Type::centre: case Type::centreSurround: case Type::topFrontCentre: case Type::topRearCentre:
        case Type::bottomFrontCentre: case Type::bottomRearCentre:
            return ChannelRole::centre;

        case Type::LFE: case Type::LFE2:
            return ChannelRole::lfe;

        // Any type not listed above neither pairs nor feeds the detector.
        default:
            return ChannelRole::other;
    }
}

std::vector<ChannelRole> channelRolesOf (const juce::AudioChannelSet& layout)
{
    std::vector<ChannelRole> roles;
    for (auto type : layout.getChannelTypes())
        roles.push_back (roleOf (type));
    return roles;
}

std::vector<std::pair<int, int>> channelPairsOf (const juce::AudioChannelSet& layout)
{
    // The order of this table is the order of the returned pairs.
    static constexpr std::pair<Type, Type> pairKinds[] {
        { Type::left, Type::right },
        { Type::leftSurround, Type::rightSurround },
        { Type::leftSurroundRear, Type::rightSurroundRear },
        { Type::leftSurroundSide, Type::rightSurroundSide },
        { Type::topFrontLeft, Type::topFrontRight },
        { Type::topRearLeft, Type::topRearRight },
        { Type::topSideLeft, Type::topSideRight },
        { Type::wideLeft, Type::wideRight },
        { Type::bottomFrontLeft, Type::bottomFrontRight },
        { Type::bottomRearLeft, Type::bottomRearRight },
        { Type::leftCentre, Type::rightCentre },
        { Type::bottomSideLeft, Type::bottomSideRight },
        { Type::proximityLeft, Type::proximityRight },
    };

    std::vector<std::pair<int, int>> pairs;
    for (auto [leftType, rightType] : pairKinds)
    {
        const auto l = layout.getChannelIndexForType (leftType);
        const auto r = layout.getChannelIndexForType (rightType);
        // getChannelIndexForType gives -1 for an absent type, so a pair missing either side is
        // skipped.
        if (l >= 0 && r >= 0 && l != r)
            pairs.emplace_back (l, r);
    }
    return pairs;
}
} // namespace tessival

/*
 * Converts curves to and from children of the state document's ValueTree, one child per curve,
 * typed by curve index. Each child holds a "P" child per node, with x and y stored as doubles, and
 * a segLinear string with one character per segment. read takes the last matching child and
 * rebuilds the segment kinds from that string.
 */
#include "model/CurveTree.h"

namespace tessival::CurveTree
{
namespace
{
const juce::Identifier nodeType { "P" }, xId { "x" }, yId { "y" }, segLinearId { "segLinear" };
} // namespace

juce::Identifier typeFor (int curveIndex)
{
    static const juce::Identifier types[] { "Spline", "SplineMid", "SplineSide" };
    // Indices outside 0..2 map to the nearest type, so -1 reads "Spline" and 5 reads "SplineSide".
    return types[juce::jlimit (0, 2, curveIndex)];
}

juce::ValueTree make (int curveIndex, const TransferCurve& curve)
{
    juce::ValueTree tree (typeFor (curveIndex));

    for (const auto& node : curve.nodes())
    {
        juce::ValueTree point (nodeType);
        point.setProperty (xId, (double) node.x, nullptr);
        point.setProperty (yId, (double) node.y, nullptr);
        tree.appendChild (point, nullptr);
    }

    juce::String segLinear;
    for (auto kind : curve.segmentKinds())
        segLinear << (kind != 0 ? "1" : "0");
    tree.setProperty (segLinearId, segLinear, nullptr);

    return tree;
}

std::optional<CurveData> read (const juce::ValueTree& root, int curveIndex)
{
    const auto type = typeFor (curveIndex);
    juce::ValueTree stored;
    // Keeps the last child of the type, so a later duplicate wins over earlier ones.
    for (const auto& child : root)
        if (child.hasType (type))
            stored = child;

    CurveData data;
    for (const auto& child : stored)
        if (child.hasType (nodeType))
            data.nodes.push_back ({ (float) (double) child[xId], (float) (double) child[yId] });

    if (data.nodes.size() < 2)
        return std::nullopt;

    const auto segLinear = stored[segLinearId].toString();
    for (std::size_t k = 0; k + 1 < data.nodes.size(); ++k)
        data.segmentKinds.push_back ((int) k < segLinear.length() && segLinear[(int) k] == '1' ? 1 : 0);

    return data;
}
} // namespace tessival::CurveTree

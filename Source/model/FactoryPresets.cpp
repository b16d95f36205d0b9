/*
 * Exposes the presets compiled into the binary as named resources. Each id is the "factory:"
 * prefix followed by the resource's file name without its extension. names lists them sorted
 * ignoring case, and nameOf accepts an id only if it names an existing resource. read looks the
 * resource up, parses it as XML, converts it to a ValueTree and passes it through
 * SlotTree::stripCompare.
 */
#include "model/FactoryPresets.h"

#include <FactoryPresetData.h>

#include "model/SlotTree.h"

namespace tessival::factorypresets
{
namespace
{
constexpr const char* scheme = "factory:";

// The compiled-in file of that name, or a negative index.
int resourceIndexOf (const juce::String& name)
{
    // A linear search that returns the first resource whose file name matches exactly, case
    // included.
    for (int i = 0; i < FactoryPresetData::namedResourceListSize; ++i)
        if (juce::File::createFileWithoutCheckingPath (FactoryPresetData::originalFilenames[i]).getFileNameWithoutExtension() == name)
            return i;
    return -1;
}
} // namespace

std::vector<juce::String> names()
{
    std::vector<juce::String> result;
    for (int i = 0; i < FactoryPresetData::namedResourceListSize; ++i)
        result.push_back (juce::File::createFileWithoutCheckingPath (FactoryPresetData::originalFilenames[i]).getFileNameWithoutExtension());
    // Compares upper-cased copies with a stable sort, so names that are equal ignoring case keep
    // the resources' order.
    std::stable_sort (result.begin(), result.end(), [] (const juce::String& a, const juce::String& b) {
        return a.toUpperCase() < b.toUpperCase();
    });
    return result;
}

juce::String idFor (const juce::String& name) { return scheme + name; }

bool isFactoryId (const juce::String& presetId) { return presetId.startsWith (scheme); }

juce::String nameOf (const juce::String& presetId)
{
    if (! isFactoryId (presetId))
        return {};
    // Takes the text after the prefix; "factory:Warm" gives "Warm".
    const auto name = presetId.fromFirstOccurrenceOf (scheme, false, false);
    // Returns the name only when a compiled-in resource carries it.
    return resourceIndexOf (name) >= 0 ? name : juce::String();
}

juce::ValueTree read (const juce::String& presetId)
{
    const auto index = resourceIndexOf (nameOf (presetId));
    if (index < 0)
        return {};

    int size = 0;
    const auto* data = FactoryPresetData::getNamedResource (FactoryPresetData::namedResourceList[index], size);
    // Resource bytes that are not well-formed XML give an invalid tree, and stripping runs only on
    // a valid tree.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    if (xml == nullptr)
        return {};
    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
        SlotTree::stripCompare (tree);
    return tree;
}
} // namespace tessival::factorypresets

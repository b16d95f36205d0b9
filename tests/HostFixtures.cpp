#include "HostFixtures.h"

#include <gtest/gtest.h>

namespace tessival::test
{
namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat (PluginFormat format)
{
    if (format == PluginFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}

juce::String bundleIdentifier (PluginFormat format, juce::AudioPluginFormat& pluginFormat)
{
    if (format == PluginFormat::vst3)
        return TESSIVAL_VST3_BUNDLE;

    // LV2 plug-ins are named by URI once their bundle's folder has been searched.
    const auto bundle = juce::File (TESSIVAL_LV2_BUNDLE);
    pluginFormat.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return TESSIVAL_LV2_URI;
}
} // namespace

const char* formatName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "LV2";
}

HostedPlugin loadBuiltPlugin (PluginFormat format, double sampleRate, int blockSize)
{
    auto pluginFormat = makeFormat (format);
    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, bundleIdentifier (format, *pluginFormat));

    HostedPlugin hosted;
    if (found.isEmpty())
    {
        ADD_FAILURE() << formatName (format) << ": no plug-in found in the build's bundle";
        return hosted;
    }

    hosted.description = std::make_unique<juce::PluginDescription> (*found.getFirst());

    juce::String error;
    hosted.instance = pluginFormat->createInstanceFromDescription (*hosted.description, sampleRate, blockSize, error);
    if (hosted.instance == nullptr)
        ADD_FAILURE() << formatName (format) << ": " << error;
    else if (format == PluginFormat::lv2)
        // Real LV2 hosts connect every port; JUCE's LV2 host leaves the ports of a disabled
        // bus unconnected, which no plug-in has to survive.
        hosted.instance->enableAllBuses();

    return hosted;
}
} // namespace tessival::test

/*
 * Loads the built VST3 or LV2 bundle through JUCE's hosting classes and gives tests ways to reach
 * it: find a parameter by product ID, read fixture files, and restore a state chunk.
 * loadBuiltPlugin makes a format object, gets the bundle path or URI from bundleIdentifier, takes
 * the first description found and creates an instance from it. Failures are reported with
 * ADD_FAILURE and leave the members null, so callers must check the instance. setHostedState needs
 * a loaded instance; for LV2 it starts from that instance's own saved document.
 */
#include "HostFixtures.h"

#include <gtest/gtest.h>

namespace tessival::test
{
namespace
{
// Any value other than vst3 gives the LV2 format.
std::unique_ptr<juce::AudioPluginFormat> makeFormat (PluginFormat format)
{
    if (format == PluginFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}

// The format object is passed by reference because the LV2 search runs on it, and loadBuiltPlugin
// then uses that same object to look up the URI.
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
    // Only the first description found is used, even if the bundle lists more than one.
    pluginFormat->findAllTypesForFile (found, bundleIdentifier (format, *pluginFormat));

    HostedPlugin hosted;
    if (found.isEmpty())
    {
        ADD_FAILURE() << formatName (format) << ": no plug-in found in the build's bundle";
        return hosted;
    }

    // The description is copied because found owns the originals, which are freed when it goes out
    // of scope at return.
    hosted.description = std::make_unique<juce::PluginDescription> (*found.getFirst());

    juce::String error;
    // The instance is created at the caller's rate and block size, and error holds the reason on
    // failure.
    hosted.instance = pluginFormat->createInstanceFromDescription (*hosted.description, sampleRate, blockSize, error);
    if (hosted.instance == nullptr)
        ADD_FAILURE() << formatName (format) << ": " << error;

    return hosted;
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, PluginFormat format,
                                                    const juce::String& id)
{
    // VST3 hosts know our IDs by their hash; JUCE's LV2 hosting by a URI ending in the ID.
    for (auto* param : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
        {
            const auto& hostId = withId->getParameterID();
            // VST3 hashes the ID and masks it to 31 bits, so it is never negative, then writes it
            // in decimal. For example, a hash of -5 becomes 2147483643. LV2 matches any ID that
            // ends in "<URI>:<id>", and the first parameter that matches is returned.
            if (format == PluginFormat::vst3 ? hostId == juce::String ((int) (id.hashCode() & 0x7fffffff))
                                             : hostId.endsWith (juce::String (TESSIVAL_LV2_URI) + ":" + id))
                return param;
        }

    return nullptr;
}

juce::MemoryBlock loadFixture (const juce::String& name)
{
    juce::MemoryBlock data;
    // The fixture path is TESSIVAL_SOURCE_DIR/tests/fixtures/name. A failed read records a failure
    // but does not stop the test, and it returns an empty block.
    EXPECT_TRUE (juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("tests/fixtures").getChildFile (name).loadFileAsData (data))
        << name.toStdString();
    return data;
}

void setHostedState (juce::AudioPluginInstance& instance, PluginFormat format, const juce::MemoryBlock& productChunk)
{
    juce::MemoryBlock hostState;
    if (format == PluginFormat::vst3)
    {
        // JUCE's VST3 hosting keeps the component's state as text in this document.
        juce::XmlElement document ("VST3PluginState");
        // The chunk is stored base64-encoded as the text of an IComponent element, and
        // copyXmlToBinary wraps the document in the binary form that setStateInformation reads.
        document.createNewChildElement ("IComponent")->addTextElement (productChunk.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (document, hostState);
    }
    else
    {
        // JUCE's LV2 hosting keeps a Turtle document; JUCE's LV2 client puts the whole chunk into
        // one string literal of it, which is replaced here.
        instance.getStateInformation (hostState);
        auto turtle = hostState.toString();
        // The chunk goes inside the first double quote after "StateString", up to the next double
        // quote.
        const auto open = turtle.indexOfChar (turtle.indexOf ("StateString"), '"');
        const auto close = turtle.indexOfChar (open + 1, '"');
        // Being an ASSERT in a void function, this returns early, so the state is never set when
        // there is no string to replace.
        ASSERT_TRUE (open > 0 && close > open) << "no state string in the host's document";
        // Only the text between the quotes is replaced, and the quotes themselves stay.
        turtle = turtle.replaceSection (open + 1, close - open - 1, productChunk.toBase64Encoding());
        hostState.replaceAll (turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
    }
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}
} // namespace tessival::test

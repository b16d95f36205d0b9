// Writes the fuzzers' starting corpora from real documents: host chunks, preset files and
// state trees of a default and of a busy instance.
#include <juce_events/juce_events.h>

#include "processor/TessivalAudioProcessor.h"

using namespace tessival;

namespace
{
void setPlain (TessivalAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void writeAll (TessivalAudioProcessor& p, const juce::File& root, const juce::String& name)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    root.getChildFile ("chunk").getChildFile (name).replaceWithData (chunk.getData(), chunk.getSize());

    const auto snapshot = p.state().captureState (false);
    if (auto xml = snapshot.createXml())
        xml->writeTo (root.getChildFile ("preset").getChildFile (name + ".tvpreset"));

    if (auto xml = p.state().captureState (true).createXml())
        root.getChildFile ("tree").getChildFile (name + ".xml").replaceWithText (xml->toString());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (juce::String::fromUTF8 (argv[1]));
    for (auto* kind : { "chunk", "preset", "tree" })
        root.getChildFile (kind).createDirectory();

    TessivalAudioProcessor plain;
    writeAll (plain, root, "default");

    TessivalAudioProcessor busy;
    setPlain (busy, "attack", 3.0f);
    setPlain (busy, "oversampling", 2.0f);
    setPlain (busy, "asymMode", 1.0f);
    busy.setCurve (mainCurve, { { -90, -90 }, { -40, -42 }, { -20, -30 }, { 0, -24 } }, { 0, 1, 0 }, false);
    busy.setCurve (midCurve, { { -90, -90 }, { -30, -33 }, { 0, -12 } }, { 1, 0 }, false);
    busy.state().setPresetIdentity ("/presets/Busy.tvpreset", "Busy");
    busy.commands().switchAB (1);
    setPlain (busy, "mix", 40.0f);
    writeAll (busy, root, "busy");
    return 0;
}

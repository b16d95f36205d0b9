// Arbitrary state trees (XML text, mutated from real full documents) applied as they are, A/B
// part included, then driven through the slot operations that walk that part. The text takes
// the way outside XML always takes: the framework's parser alone reads past its buffer on
// malformed UTF-8.
#include "FuzzHarness.h"
#include "model/XmlInput.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = tessival::fuzz::instance();
    fuzz.restart();
    auto& state = fuzz.processor.state();

    const auto xml = tessival::XmlInput::parseText (reinterpret_cast<const char*> (data), size);
    if (xml != nullptr && state.applyState (juce::ValueTree::fromXml (*xml)))
    {
        state.ensureSlots();
        state.loadSlot (state.activeSlot());
        fuzz.processor.commands().switchAB (1 - state.activeSlot());
        fuzz.processor.commands().copyFromOtherSlot();
        fuzz.processor.undoHistory().undo();
    }
    fuzz.checkStillWorks();
    return 0;
}

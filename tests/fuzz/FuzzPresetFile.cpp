// Arbitrary file content as a preset.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = tessival::fuzz::instance();
    fuzz.restart();
    static const auto file = juce::File::createTempFile (".tvpreset");
    file.replaceWithData (data, size);
    fuzz.processor.presets().loadPresetFile (file.getFullPathName());
    fuzz.checkStillWorks();
    return 0;
}

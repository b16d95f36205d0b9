#pragma once

#include <juce_core/juce_core.h>

// XML that comes from outside (host chunks, preset files). The framework's parser reads past
// the end of its buffer on some malformed UTF-8 (found by fuzzing: the 7 bytes <P x="\xf5), so
// text is parsed only when it is valid UTF-8; anything else is simply not a document of ours.
namespace tessival::XmlInput
{
std::unique_ptr<juce::XmlElement> parseText (const char* data, std::size_t size);
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The framework's binary XML wrapper: magic 56 43 32 21, a length, the text, a zero byte.
std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes);
} // namespace tessival::XmlInput

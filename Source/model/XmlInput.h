#pragma once

#include <juce_core/juce_core.h>

// XML that comes from outside (host chunks, preset files). Fuzzing found the framework's parser
// reading past the end of its buffer on malformed UTF-8 (the 7 bytes <P x="\xf5) and looping
// forever on a processing instruction inside an element. Our documents are valid UTF-8 with
// no markup but the leading declaration, elements and attributes, so text is handed to the
// parser only when it is; anything else is simply not a document of ours.
namespace tessival::XmlInput
{
std::unique_ptr<juce::XmlElement> parseText (const char* data, std::size_t size);
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The framework's binary XML wrapper: magic 56 43 32 21, a length, the text, a zero byte.
std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes);
} // namespace tessival::XmlInput

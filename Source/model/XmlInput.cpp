#include "model/XmlInput.h"

namespace tessival::XmlInput
{
std::unique_ptr<juce::XmlElement> parseText (const char* data, std::size_t size)
{
    // The text ends at the first zero byte, as a C string would.
    const auto length = std::find (data, data + size, '\0') - data;
    if (length <= 0 || length > std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (data, (int) length))
        return nullptr;

    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + length)));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return nullptr;
    return parseText (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    return parseText (reinterpret_cast<const char*> (bytes + 8), (std::size_t) std::min (length, sizeInBytes - 8));
}
} // namespace tessival::XmlInput

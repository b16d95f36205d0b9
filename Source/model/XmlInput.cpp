#include "model/XmlInput.h"

#include <string_view>

namespace tessival::XmlInput
{
namespace
{
// Processing instructions and declarations ("<?", "<!") other than the XML declaration at the
// very start, and comments, never occur in our documents.
bool hasOnlyPlainMarkup (std::string_view text)
{
    auto body = text;
    const auto start = body.find_first_not_of (" \t\r\n");
    if (start != std::string_view::npos && body.substr (start, 5) == "<?xml")
    {
        const auto end = body.find ("?>", start);
        if (end == std::string_view::npos)
            return false;
        body.remove_prefix (end + 2);
    }

    for (auto position = body.find ('<'); position != std::string_view::npos; position = body.find ('<', position + 1))
    {
        const auto next = position + 1 < body.size() ? body[position + 1] : '\0';
        if (next == '?' || (next == '!' && body.substr (position, 4) != "<!--"))
            return false;
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseText (const char* data, std::size_t size)
{
    // The text ends at the first zero byte, as a C string would.
    const auto length = std::find (data, data + size, '\0') - data;
    if (length <= 0 || length > std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (data, (int) length))
        return nullptr;
    if (! hasOnlyPlainMarkup ({ data, (std::size_t) length }))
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

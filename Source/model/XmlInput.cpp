/*
 * Turns outside bytes, a file's contents or a host chunk, into a parsed XML element, returning
 * null without parsing whenever a check fails. parseFile and parseChunk both end in parseText,
 * which cuts the text at its first zero byte, requires well-formed UTF-8 and rejects processing
 * instructions and declarations before juce::parseXML sees it. parseChunk first reads an 8-byte
 * header, a tag value and a little-endian length, and bounds that length by the bytes supplied.
 */
#include "model/XmlInput.h"

#include <string_view>

namespace tessival::XmlInput
{
namespace
{
// Well-formed UTF-8 as RFC 3629 defines it (the framework's own check lets malformed
// continuation bytes through, and its parser then overruns).
bool isWellFormedUtf8 (const unsigned char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length;)
    {
        const auto lead = text[i];
        std::size_t extra = 0;
        // Continuation bytes default to 0x80..0xbf; some leads narrow the first one's range, which
        // rejects overlong forms, surrogates and values above U+10FFFF.
        unsigned char low = 0x80, high = 0xbf;
        if (lead < 0x80) { ++i; continue; }
        // Leads 0xc0, 0xc1, 0xf5 and above, and stray continuation bytes fall through to the final
        // else and fail.
        if (lead >= 0xc2 && lead <= 0xdf) extra = 1;
        else if (lead == 0xe0) { extra = 2; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec) extra = 2;
        else if (lead == 0xed) { extra = 2; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef) extra = 2;
        else if (lead == 0xf0) { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else if (lead == 0xf4) { extra = 3; high = 0x8f; }
        else return false;

        // The last byte of the sequence sits at i + extra; with length 2 and a three-byte lead at
        // 0, 2 >= 2 rejects it.
        if (i + extra >= length)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = text[i + k];
            // Only the first continuation byte uses the narrowed range: E0 9F 80 fails because 9F
            // is below A0.
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// Processing instructions and declarations ("<?", "<!") other than the XML declaration at the
// very start, and comments, never occur in our documents.
bool hasOnlyPlainMarkup (std::string_view text)
{
    auto body = text;
    const auto start = body.find_first_not_of (" \t\r\n");
    // Only a declaration at the first non-whitespace position is skipped.
    if (start != std::string_view::npos && body.substr (start, 5) == "<?xml")
    {
        const auto end = body.find ("?>", start);
        if (end == std::string_view::npos)
            return false;
        body.remove_prefix (end + 2);
    }

    for (auto position = body.find ('<'); position != std::string_view::npos; position = body.find ('<', position + 1))
    {
        // A '<' in the last byte reads as zero and passes.
        const auto next = position + 1 < body.size() ? body[position + 1] : '\0';
        // Later "<?", "<!DOCTYPE" or "<![CDATA[" reject the text; "<!--" passes.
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
    // A leading zero byte gives length 0, and text too long for a juce::String's int size is
    // refused too.
    if (length <= 0 || length > std::numeric_limits<int>::max()
        || ! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (data), (std::size_t) length))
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
    // The text must hold at least one byte after the 8-byte header.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;

    // A declared length with its top bit set turns negative and is refused.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    // The declared length is clamped to the bytes actually after the header, and parseText stops
    // earlier at any zero byte.
    return parseText (reinterpret_cast<const char*> (bytes + 8), (std::size_t) std::min (length, sizeInBytes - 8));
}
} // namespace tessival::XmlInput

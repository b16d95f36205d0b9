/*
 * Turns text into single-channel GL textures and keeps them in an LRU map keyed by text, pixel
 * height and margin. get builds the key from the logical size and render scale and returns the
 * cached texture if there is one. Otherwise it renders and uploads a new one, and any entry that
 * the insert pushes out is deleted at once. destroy and clear call into GL only while the owning
 * context is current; at other times textures are just forgotten.
 */
#include "gl/TextTextureCache.h"

#include <vector>

#include "gl/TextImages.h"

using namespace juce::gl;

namespace tessival
{
size_t TextTextureCache::KeyHash::operator() (const Key& key) const noexcept
{
    auto hash = key.text.hash();
    // Each int is mixed into the running hash using shifted copies of it, so keys that differ only
    // in height or margin hash differently.
    for (auto part : { key.height, key.margin })
        hash ^= std::hash<int>() (part) + (size_t) 0x9e3779b9u + (hash << 6) + (hash >> 2);
    return hash;
}

TextTexture TextTextureCache::get (const juce::String& text, float size, float scale)
{
    if (text.isEmpty() || context == nullptr)
        return {};

    // Height and margin are rounded physical px, each at least 1. For example, size 12 at scale
    // 1.5 gives height 18 and margin 6.
    const Key key { text, std::max (1, juce::roundToInt (size * scale)),
                    std::max (1, juce::roundToInt (4.0f * scale)) };
    if (const auto* found = entries.find (key))
        return *found;

    const auto texture = upload (text, key.height, key.margin);
    // A failed upload is returned without being cached, so the next call for the same key tries
    // again.
    if (! texture.isValid())
        return texture;
    // When inserting pushes an older entry out of the full map, that entry's texture is deleted
    // here so it does not leak.
    if (const auto evicted = entries.insert (key, texture))
        destroy (*evicted);
    return texture;
}

TextTexture TextTextureCache::upload (const juce::String& text, int height, int margin) const
{
    const auto image = renderMaskText (text, height, margin);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    // Keeps only each pixel's alpha, one byte per pixel, row by row. This matches the GL_R8 upload
    // below.
    std::vector<juce::uint8> coverage ((size_t) image.getWidth() * (size_t) image.getHeight());
    auto* out = coverage.data();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            *out++ = pixels.getPixelColour (x, y).getAlpha();

    TextTexture texture { 0, image.getWidth(), image.getHeight() };
    glGenTextures (1, &texture.id);
    glBindTexture (GL_TEXTURE_2D, texture.id);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of one-byte pixels are tightly packed. With the default alignment of 4, GL would read
    // rows at the wrong offsets whenever the width is not a multiple of 4.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_R8, texture.width, texture.height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
    glBindTexture (GL_TEXTURE_2D, 0);
    return texture;
}

void TextTextureCache::destroy (const TextTexture& texture) const
{
    if (context != nullptr && juce::OpenGLContext::getCurrentContext() == context)
        glDeleteTextures (1, &texture.id);
}

void TextTextureCache::clear()
{
    // Textures are destroyed before the map is emptied. Without a current context, destroy does
    // nothing and the entries are only dropped.
    entries.forEachValue ([this] (const TextTexture& texture) { destroy (texture); });
    entries.clear();
}
} // namespace tessival

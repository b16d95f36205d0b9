#pragma once

#include <juce_opengl/juce_opengl.h>

#include "gl/LruMap.h"

namespace tessival
{
// A single-channel texture of one line of text; the red channel is the text's coverage.
struct TextTexture
{
    GLuint id = 0;
    int width = 0, height = 0; // physical px

    bool isValid() const noexcept { return id != 0; }
};

/*  Text textures by (text, pixel height, margin), made on first use, so a label costs one
    software rendering per render scale. Texts that change all the time (a readout following the
    pointer) would pile up textures without end, so only the most recently used ones are kept;
    labels drawn every frame never fall out. GL thread only.
*/
class TextTextureCache
{
public:
    // Enough for every label of a frame, with room to spare for texts that come back.
    static constexpr int maximumSize = 64;

    TextTextureCache() = default;
    ~TextTextureCache() { clear(); }
    TextTextureCache (const TextTextureCache&) = delete;
    TextTextureCache& operator= (const TextTextureCache&) = delete;

    // The context whose textures these are; nullptr once it has gone.
    void setContext (juce::OpenGLContext* owner) noexcept { context = owner; }

    // The texture of text at size logical px and the given render scale; invalid for empty text
    // or without a context.
    TextTexture get (const juce::String& text, float size, float scale);

    // Deletes the textures while their context is current; otherwise only forgets them.
    void clear();
    int size() const noexcept { return (int) entries.size(); }

private:
    struct Key
    {
        juce::String text;
        int height = 0, margin = 0;

        bool operator== (const Key&) const = default;
    };

    struct KeyHash
    {
        size_t operator() (const Key& key) const noexcept;
    };

    TextTexture upload (const juce::String& text, int height, int margin) const;
    void destroy (const TextTexture& texture) const;

    LruMap<Key, TextTexture, KeyHash> entries { (std::size_t) maximumSize };
    juce::OpenGLContext* context = nullptr;
};
} // namespace tessival

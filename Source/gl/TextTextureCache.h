#pragma once

#include <unordered_map>

#include <juce_opengl/juce_opengl.h>

namespace tessival
{
// A single-channel texture of one line of text; the red channel is the text's coverage.
struct TextTexture
{
    GLuint id = 0;
    int width = 0, height = 0; // physical px

    bool isValid() const noexcept { return id != 0; }
};

/*  Text textures by (text, pixel height, margin), made on first use and kept until cleared, so a
    label costs one software rendering per render scale. GL thread only.
*/
class TextTextureCache
{
public:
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

    std::unordered_map<Key, TextTexture, KeyHash> entries;
    juce::OpenGLContext* context = nullptr;
};
} // namespace tessival

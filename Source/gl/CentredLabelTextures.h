#pragma once

#include <memory>
#include <vector>

#include <juce_opengl/juce_opengl.h>

namespace tessival
{
/*  Colour textures of a row of centred labels, one per text, rendered at a pixel size that may
    exceed the size they are shown at so that they stay sharp when scaled. GL thread only.
*/
class CentredLabelTextures
{
public:
    struct Label
    {
        juce::OpenGLTexture texture;
        int widthPx = 0, heightPx = 0; // of the rendered image
    };

    // Replaces the textures: each text in the font at sizePx pixels and the colour.
    void rebuild (const juce::StringArray& texts, const juce::Font& font, float sizePx, juce::Colour colour);
    void release();

    int size() const noexcept { return (int) labels.size(); }
    const Label* get (int index) const noexcept;

private:
    std::vector<std::unique_ptr<Label>> labels;
};
} // namespace tessival

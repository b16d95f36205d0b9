/*
 * Renders each text to an image with renderCentredLabel, uploads it as a texture and keeps the
 * image's pixel size beside it. rebuild drops every old texture before making new ones, so the
 * list always holds exactly one label per text from the last call.
 */
#include "gl/CentredLabelTextures.h"

#include "gl/TextImages.h"

namespace tessival
{
void CentredLabelTextures::rebuild (const juce::StringArray& texts, const juce::Font& font, float sizePx,
                                    juce::Colour colour)
{
    release();
    for (const auto& text : texts)
    {
        const auto image = renderCentredLabel (text, font, sizePx, colour);
        auto label = std::make_unique<Label>();
        label->texture.loadImage (image);
        label->widthPx = image.getWidth();
        label->heightPx = image.getHeight();
        labels.push_back (std::move (label));
    }
}

void CentredLabelTextures::release()
{
    // Each texture deletes itself, which only works while its context is current.
    labels.clear();
}

const CentredLabelTextures::Label* CentredLabelTextures::get (int index) const noexcept
{
    // An index that is negative or not below size() gives null instead of reading past the list.
    return juce::isPositiveAndBelow (index, size()) ? labels[(size_t) index].get() : nullptr;
}
} // namespace tessival

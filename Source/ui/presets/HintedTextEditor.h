#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessival
{
/*  A text field whose hint stays while it is empty, focused or not: a field that takes the keys
    the moment its panel opens must still say what it is for. */
class HintedTextEditor final : public juce::TextEditor
{
public:
    void setHint (const juce::String& text, juce::Colour colour)
    {
        hint = text;
        hintColour = colour;
        repaint();
    }

    const juce::String& getHint() const noexcept { return hint; }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (hint.isNotEmpty() && getTotalNumChars() == 0)
        {
            g.setColour (hintColour);
            g.setFont (getFont());
            const juce::Rectangle<int> area (getLeftIndent(), getTopIndent(), getWidth() - getLeftIndent(), getHeight() - getTopIndent());
            if (! area.isEmpty())
                g.drawText (hint, area, getJustificationType(), true);
        }
        getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
    }

private:
    juce::String hint;
    juce::Colour hintColour;
};
} // namespace tessival

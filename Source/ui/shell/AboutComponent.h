#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/ClickableLabel.h"

namespace tessival
{
/*  The about panel: a card with the product's name, a description, the version of this build,
    the maker and a link to the maker's web site. It only draws the card; a press beside the
    card, Escape or a click on the link asks the owner to close it. Message thread. */
class AboutComponent final : public juce::Component
{
public:
    AboutComponent (const juce::String& productName, const juce::String& description, const juce::String& developerLine,
                    const juce::String& websiteAddress);

    std::function<void()> onClose;

    // Held to 0.75 .. 3; sizes the fonts and the card, not the component.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    juce::Rectangle<int> cardBounds() const;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    // What tests look at.
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getDescriptionLabel() const noexcept { return descriptionLabel; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getDeveloperLabel() const noexcept { return developerLabel; }
    ClickableLabel& getWebsiteLink() noexcept { return websiteLink; }

private:
    void openWebsite();
    void applyFonts();
    int scaled (float size) const noexcept { return juce::roundToInt (size * scale); }

    juce::String productName, description, developerLine, websiteAddress;
    juce::Label titleLabel, descriptionLabel, versionLabel, developerLabel;
    ClickableLabel websiteLink;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
} // namespace tessival

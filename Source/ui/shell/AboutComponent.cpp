/*
 * Lays out and draws the about card, and closes it on request. The constructor fills five labels;
 * the website link is a clickable label whose click opens the address and then calls onClose.
 * setScale clamps the scale and redoes the fonts and the layout. cardBounds centres a card of at
 * most 460 by 320 scaled pixels inside a scaled 24-pixel margin, and mouseDown, resized and paint
 * all work from it. onClose may be empty, since every call to it goes through
 * NullCheckedInvocation.
 */
#include "ui/shell/AboutComponent.h"

#include <cmath>

#include "ui/shell/Fonts.h"

namespace tessival
{
namespace
{
struct LabelStyle
{
    float height;
    bool bold;
};

// Heights are unscaled; applyFonts multiplies each one by scale, so at scale 2 the title is 44
// high.
constexpr LabelStyle titleStyle { 22.0f, true }, descriptionStyle { 14.0f, false }, detailStyle { 13.0f, false };
} // namespace

AboutComponent::AboutComponent (const juce::String& name, const juce::String& descriptionText,
                                const juce::String& developer, const juce::String& website)
    : productName (name),
      description (descriptionText),
      developerLine (developer),
      websiteAddress (website)
{
    setWantsKeyboardFocus (true);

    titleLabel.setText (productName, juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    descriptionLabel.setText (description, juce::dontSendNotification);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
    // The build's own version, from the one place that names it for every plug-in format.
    versionLabel.setText (juce::String ("Version ") + JucePlugin_VersionString, juce::dontSendNotification);
    developerLabel.setText (developerLine, juce::dontSendNotification);
    for (auto* label : { &versionLabel, &developerLabel })
        label->setColour (juce::Label::textColourId, juce::Colour (0xbfffffff));
    websiteLink.setText (websiteAddress, juce::dontSendNotification);
    websiteLink.setColours (juce::Colour (0xbfffffff), juce::Colour (0xfaffffff));
    websiteLink.onClick = [this] { openWebsite(); };

    // The cast gives the braced list one element type, Label*, so the link is justified and added
    // along with the four plain labels.
    for (juce::Label* label :
         { &titleLabel, &descriptionLabel, &versionLabel, &developerLabel, static_cast<juce::Label*> (&websiteLink) })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }
    applyFonts();
}

void AboutComponent::setScale (float newScale)
{
    // Non-finite input such as NaN or infinity falls back to 1; finite values are held to 0.75..3,
    // so 5 becomes 3.
    const auto clamped = std::isfinite (newScale) ? juce::jlimit (0.75f, 3.0f, newScale) : 1.0f;
    // Returns early when the clamped value equals the current scale within float epsilon, which
    // skips a font and layout pass.
    if (std::abs (clamped - scale) <= std::numeric_limits<float>::epsilon())
        return;
    scale = clamped;
    applyFonts();
    // Called directly because the component's own size does not change, so the framework would not
    // call resized.
    resized();
}

void AboutComponent::applyFonts()
{
    const auto fontFor = [this] (LabelStyle style) { return makeFont (style.height * scale, style.bold); };
    titleLabel.setFont (fontFor (titleStyle));
    descriptionLabel.setFont (fontFor (descriptionStyle));
    for (juce::Label* label : { &versionLabel, &developerLabel, static_cast<juce::Label*> (&websiteLink) })
        label->setFont (fontFor (detailStyle));
}

juce::Rectangle<int> AboutComponent::cardBounds() const
{
    const auto margin = scaled (24.0f);
    // Clamped at zero, so a component smaller than two margins gets an empty card instead of
    // negative sizes.
    const auto availableWidth = std::max (0, getWidth() - 2 * margin);
    const auto availableHeight = std::max (0, getHeight() - 2 * margin);
    const auto width = std::min (availableWidth, scaled (460.0f));
    const auto height = std::min (availableHeight, scaled (320.0f));
    // Centres the card in the space inside the margins: a 600-wide component at scale 1 has 552
    // available and a card 460 wide, so x = 24 + 276 - 230 = 70.
    return { margin + availableWidth / 2 - width / 2, margin + availableHeight / 2 - height / 2, width, height };
}

void AboutComponent::mouseDown (const juce::MouseEvent& e)
{
    // Presses inside the card, on a label or on its background, do nothing; only a press on the
    // surrounding area closes the panel.
    if (! cardBounds().contains (e.getEventRelativeTo (this).getPosition()))
        juce::NullCheckedInvocation::invoke (onClose);
}

bool AboutComponent::keyPressed (const juce::KeyPress& key)
{
    // Keys other than Escape return false, so they pass on to other key listeners.
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    // Escape with a modifier is swallowed without closing: passed on, the call-out box around
    // the panel would take it for a plain Escape and close the panel anyway.
    const auto modifiers = key.getModifiers();
    if (! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown()))
        juce::NullCheckedInvocation::invoke (onClose);
    return true;
}

void AboutComponent::resized()
{
    const auto card = cardBounds();
    const auto padding = scaled (20.0f);
    const auto left = card.getX() + padding;
    const auto width = std::max (0, card.getWidth() - 2 * padding);
    const auto titleHeight = scaled (26.0f);
    const auto gap = scaled (6.0f);
    // At scale 1, padding 20, title 26, gap 6 and step 32 put the title at card.y+20, the
    // description at +52, the version at +84, the developer at +110 and the link at +174, each
    // detail row 20 high.
    const auto step = padding + scaled (12.0f);
    const auto belowTitle = card.getY() + padding + titleHeight;

    titleLabel.setBounds (left, card.getY() + padding, width, titleHeight);
    descriptionLabel.setBounds (left, belowTitle + gap, width, padding);
    versionLabel.setBounds (left, belowTitle + gap + step, width, padding);
    developerLabel.setBounds (left, belowTitle + 2 * gap + step + padding, width, padding);
    websiteLink.setBounds (left, belowTitle + 2 * gap + 3 * step + padding, width, padding);
}

void AboutComponent::paint (juce::Graphics& g)
{
    const auto card = cardBounds().toFloat();
    // Both the corner radius and the border width follow the scale; the border is 1 pixel wide at
    // scale 1.
    const auto corner = 14.0f * scale;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff360b28), card.getTopLeft(), juce::Colour (0xff000000),
                                             card.getBottomRight(), false));
    g.fillRoundedRectangle (card, corner);
    g.setColour (juce::Colour (0x14ffffff));
    g.drawRoundedRectangle (card, corner, scale);
}

void AboutComponent::openWebsite()
{
    const auto address = websiteAddress.startsWith ("http") ? websiteAddress : "https://" + websiteAddress;
    // The panel closes whether or not a browser could be started.
    juce::URL (address).launchInDefaultBrowser();
    juce::NullCheckedInvocation::invoke (onClose);
}
} // namespace tessival

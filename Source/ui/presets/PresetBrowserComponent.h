#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/TessivalAudioProcessor.h"
#include "ui/presets/HintedTextEditor.h"
#include "ui/presets/PresetQuestion.h"
#include "ui/shell/FocusRetry.h"

namespace tessival
{
/*  The preset call-out: the presets of the user's folder, then the factory presets (marked, and
    neither deleted nor overwritten: saving under a factory preset's name writes the user's own
    copy, which then stands in its place), filtered as the user types, with Load (one undo step;
    a double-click on a row too), Save (asking before it replaces a file), Delete (asking first)
    and Reveal. Typing goes to the name field from the moment it opens; Escape closes it. It
    works on the processor directly and tells its owner through onPresetChanged. Rebuilt from
    the folder and the model each time it opens. Message thread. */
class PresetBrowserComponent final : public juce::Component,
                                     public juce::ListBoxModel,
                                     public juce::Button::Listener,
                                     public juce::TextEditor::Listener
{
public:
    // The buttons' text at the panel's scale; everything else is the framework's drawing.
    class ButtonLNF final : public juce::LookAndFeel_V4
    {
    public:
        void setUiScale (float newScale) noexcept { scale = newScale; }
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    private:
        float scale = 1.0f;
    };

    enum class Action
    {
        load,
        save,
        remove,
        reveal
    };

    explicit PresetBrowserComponent (TessivalAudioProcessor&);
    ~PresetBrowserComponent() override;

    // Held to 0.75 .. 3 (1 when not finite); sizes fonts, rows and spacing.
    void setUiScale (float scale);
    float getUiScale() const noexcept { return uiScale; }

    // After a load, a save or a delete.
    std::function<void()> onPresetChanged;

    // Typing filters or names at once: the name field takes the keys once the panel is on screen.
    void focusNameField();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // What tests and tools look at.
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::ListBox& getPresetList() noexcept { return presetList; }
    juce::TextButton& getButton (Action);
    juce::String getCurrentText() const { return currentLabel.getText(); }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    std::vector<juce::String> visibleNames() const;
    float outlineCornerRadius() const noexcept { return 12.0f * uiScale; }

private:
    juce::String selectedPresetPath() const;
    const PresetEntry* entryAtRow (int row) const;
    const PresetEntry* selectedEntry() const;
    bool isCurrentPreset (const PresetEntry&) const;
    void refreshPresetList();
    void applyFilter();
    void selectRowAndShowIt (int row);
    void showSelectedName();
    void updateButtons();
    void updateCurrentLabel();
    void setNameFieldQuietly (const juce::String& text);

    void loadSelected();
    void saveFromNameField();
    juce::File saveTargetFor (const juce::String& name) const;
    void saveTo (const juce::String& path);
    void afterSave (const juce::String& path);
    void deleteSelected();
    void afterDelete (const juce::String& path);
    void ask (const juce::String& title, const juce::String& message, std::function<void()> onConfirmed);
    void dismissCallout();

    TessivalAudioProcessor& processor;
    ButtonLNF buttonLookAndFeel; // outlives the buttons that draw with it
    juce::Label titleLabel, currentLabel;
    HintedTextEditor nameField;
    juce::ListBox presetList { "PresetList", this };
    juce::TextButton loadButton { "Load" }, saveButton { "Save" }, deleteButton { "Delete" }, revealButton { "Reveal" };
    std::vector<PresetEntry> entries;
    std::vector<int> visibleRows;
    bool ignoreTextChanges = false;
    float uiScale = 1.0f;
    juce::Component::SafePointer<PresetQuestion> question; // closed, unanswered, with the panel
    FocusRetry nameFieldFocus { nameField };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserComponent)
};
} // namespace tessival

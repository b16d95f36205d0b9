/*
 * Builds the preset call-out's children and keeps them in step with the processor's preset library
 * and state. The full entry list lives in entries, and visibleRows maps each list-box row to an
 * index in it, so every row lookup goes through entryAtRow. Typing into the name field refilters
 * the list, a new selection writes the preset's own spelling back into the field, and
 * updateButtons follows every change of selection or text. Load, save and delete act on the
 * processor, then refresh the list and the current label and call onPresetChanged. Replacing or
 * deleting a file first goes through a PresetQuestion, whose answer arrives later through a
 * callback guarded by a SafePointer.
 */
#include "ui/presets/PresetBrowserComponent.h"

#include "model/UndoStep.h"

#include "ui/presets/PresetBrowserLayout.h"
#include "ui/presets/PresetQuestion.h"
#include "ui/presets/PresetSearch.h"
#include "ui/shell/Fonts.h"

namespace tessival
{
namespace
{
// Fixed panel colours. fieldBackground fills both the name field and the list, and outlineColour
// draws their outlines as well as the panel's own border.
const juce::Colour titleColour { 0xe6ffffff }, currentColour { 0xa6ffffff }, fieldBackground { 0x59000000 },
    outlineColour { 0x4cffffff }, fieldText { 0xe6ffffff }, fieldHighlight { 0x59ffffff }, hintColour { 0x73ffffff },
    selectedRowColour { 0x40ffffff }, dotColour { 0x8cffffff }, rowText { 0xe6ffffff }, factoryTagColour { 0x73ffffff };

// Each action checks this again when it acts, so an entry whose file has gone since the list was
// built is not loaded, shown in the field or offered to Load.
bool isExistingFile (const juce::String& path) { return PresetLibrary::presetExists (path); }

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
} // namespace

// The button height is ignored, and only the scale set by setUiScale counts: 13 px at scale 1, 26
// px at scale 2.
juce::Font PresetBrowserComponent::ButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont (13.0f * scale);
}

PresetBrowserComponent::PresetBrowserComponent (TessivalAudioProcessor& p) : processor (p)
{
    titleLabel.setText ("Presets", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    currentLabel.setColour (juce::Label::textColourId, currentColour);
    for (auto* label : { &titleLabel, &currentLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }

    nameField.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameField.setColour (juce::TextEditor::outlineColourId, outlineColour);
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, outlineColour);
    nameField.setColour (juce::TextEditor::textColourId, fieldText);
    nameField.setColour (juce::TextEditor::highlightColourId, fieldHighlight);
    // This one field both filters the list and names a save, so its text changes and its Return
    // key both come back here through the listener.
    nameField.setHint ("find / save as", hintColour);
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    presetList.setColour (juce::ListBox::backgroundColourId, fieldBackground);
    presetList.setColour (juce::ListBox::outlineColourId, outlineColour);
    presetList.setOutlineThickness (1);
    addAndMakeVisible (presetList);

    // Each button draws its text with buttonLookAndFeel, which the destructor detaches before that
    // member goes. All clicks arrive in buttonClicked.
    for (auto* button : { &loadButton, &saveButton, &deleteButton, &revealButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // These run after the children are set up because refreshPresetList may select the current
    // preset, which writes into the field and enables buttons. setUiScale comes last and ends in
    // resized, which scrolls that selection into view once there is a size.
    refreshPresetList();
    updateCurrentLabel();
    updateButtons();
    setUiScale (1.0f);
}

// Detaches everything that still points back at this object before the members are destroyed: the
// buttons' look-and-feel, the list's model and the field's listener.
PresetBrowserComponent::~PresetBrowserComponent()
{
    for (auto* button : { &loadButton, &saveButton, &deleteButton, &revealButton })
        button->setLookAndFeel (nullptr);
    presetList.setModel (nullptr);
    nameField.removeListener (this);
    // An open question goes unanswered with the panel.
    if (question != nullptr)
        question->exitModalState (0);
}

// The scale is clamped and stored before anything else, because resized and paintListBoxItem read
// it from uiScale. Example: 2.0 gives a 32 px title, 27 px field text, indents of 16 and 12 and 48
// px rows, while NaN gives 1.
void PresetBrowserComponent::setUiScale (float scale)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto s = safePresetBrowserScale (scale);
    const auto scaled = [s] (float size) { return juce::roundToInt (size * s); };
    uiScale = s;
    buttonLookAndFeel.setUiScale (s);

    titleLabel.setFont (makeFont (16.0f * s));
    currentLabel.setFont (makeFont (12.5f * s));
    nameField.applyFontToAllText (makeFont (13.5f * s));
    // Indents are set only when they differ, so repeated calls at the same scale leave the field's
    // layout alone.
    if (nameField.getLeftIndent() != scaled (8.0f) || nameField.getTopIndent() != scaled (6.0f))
        nameField.setIndents (scaled (8.0f), scaled (6.0f));
    presetList.setRowHeight (std::max (1, scaled (24.0f)));

    // The buttons are repainted because their font comes from the look-and-feel's scale, and
    // setting that scale only stores a float.
    for (auto* button : { &loadButton, &saveButton, &deleteButton, &revealButton })
        button->repaint();
    resized();
    repaint();
}

// Action::reveal, and any value outside the enum, falls through to the Reveal button, so every
// Action gives a button.
juce::TextButton& PresetBrowserComponent::getButton (Action action)
{
    switch (action)
    {
    case Action::load:
        return loadButton;
    case Action::save:
        return saveButton;
    case Action::remove:
        return deleteButton;
    case Action::reveal:
        break;
    }
    return revealButton;
}

// Returns the names in list order as currently filtered, one per visible row.
std::vector<juce::String> PresetBrowserComponent::visibleNames() const
{
    std::vector<juce::String> names;
    for (int row = 0; row < (int) visibleRows.size(); ++row)
        names.push_back (entryAtRow (row)->name);
    return names;
}

//==============================================================================
const PresetEntry* PresetBrowserComponent::entryAtRow (int row) const
{
    // Both the row and the entry index it maps to are bounds-checked, so a row number from the
    // list box that has gone stale gives nullptr rather than the wrong entry.
    if (row < 0 || row >= (int) visibleRows.size())
        return nullptr;
    const auto index = visibleRows[(std::size_t) row];
    return index >= 0 && index < (int) entries.size() ? &entries[(std::size_t) index] : nullptr;
}

// getSelectedRow gives -1 with no selection, which entryAtRow turns into nullptr.
const PresetEntry* PresetBrowserComponent::selectedEntry() const { return entryAtRow (presetList.getSelectedRow()); }

juce::String PresetBrowserComponent::selectedPresetPath() const
{
    const auto* entry = selectedEntry();
    return entry != nullptr ? entry->path : juce::String();
}

// Compares the active slot's preset id with the entry's path, ignoring case. An empty id matches
// no entry, not even one with an empty path.
bool PresetBrowserComponent::isCurrentPreset (const PresetEntry& entry) const
{
    const auto& id = processor.state().slotIdentity (processor.state().activeSlot()).presetId;
    return id.isNotEmpty() && id.equalsIgnoreCase (entry.path);
}

void PresetBrowserComponent::refreshPresetList()
{
    // The list is rebuilt unfiltered. Callers clear the name field beforehand (after a save or a
    // delete), so the list matches what the field shows.
    entries = processor.presets().library().listPresetsAndFactory();
    visibleRows = presetSearch::matchingRows (entries, {});
    // A rebuilt list starts without a selection: a row number kept from before would now
    // point at whichever preset moved into it (after a delete, the deleted one's neighbour).
    presetList.deselectAllRows();
    presetList.updateContent();
    presetList.repaint();

    // The current preset is selected only while its file exists. The first visible row whose path
    // matches is selected and scrolled to, which also puts its name into the field.
    const auto& id = processor.state().slotIdentity (processor.state().activeSlot()).presetId;
    if (isExistingFile (id))
        for (int row = 0; row < (int) visibleRows.size(); ++row)
            if (isCurrentPreset (*entryAtRow (row)))
            {
                selectRowAndShowIt (row);
                break;
            }
    updateButtons();
}

// The cleaned text filters by substring. When it also names a visible preset exactly, ignoring
// case, that row is selected and the field takes the preset's spelling: typing "pad" with "Pad"
// and "Warm Pad" listed shows both, selects "Pad" and turns the field text into "Pad".
void PresetBrowserComponent::applyFilter()
{
    const auto query = presetSearch::cleanText (nameField.getText());
    visibleRows = presetSearch::matchingRows (entries, query);
    presetList.updateContent();
    presetList.repaint();

    if (query.isNotEmpty())
        if (const auto row = presetSearch::rowNamed (entries, visibleRows, query); row >= 0)
            selectRowAndShowIt (row);
    updateButtons();
}

void PresetBrowserComponent::selectRowAndShowIt (int row)
{
    // Scrolls the row into view and drops any other selection.
    presetList.selectRow (row, false, true);
    // Selecting a row that was already selected reports nothing, yet the typed text must still
    // give way to the preset's own spelling.
    showSelectedName();
}

void PresetBrowserComponent::showSelectedName()
{
    // Only an existing file's name replaces the text, and quietly, so the change does not rerun
    // the filter it may have come from.
    if (const auto* entry = selectedEntry(); entry != nullptr && isExistingFile (entry->path))
        setNameFieldQuietly (entry->name);
}

void PresetBrowserComponent::updateButtons()
{
    // Load needs a selected preset whose file still exists, and Delete and Reveal also need it not
    // to be a factory preset. Save needs only non-blank text after cleaning, so "   " leaves Save
    // disabled.
    const auto* entry = selectedEntry();
    const auto exists = entry != nullptr && isExistingFile (entry->path);
    loadButton.setEnabled (exists);
    for (auto* button : { &deleteButton, &revealButton })
        button->setEnabled (exists && ! entry->factory);
    saveButton.setEnabled (presetSearch::cleanText (nameField.getText()).isNotEmpty());
}

void PresetBrowserComponent::updateCurrentLabel()
{
    const auto& state = processor.state();
    // An asterisk follows the name while the state reports the preset modified, as in "Current:
    // Bass*".
    currentLabel.setText ("Current: " + state.getPresetDisplayName() + (state.isPresetModified() ? "*" : ""),
                          juce::dontSendNotification);
}

void PresetBrowserComponent::setNameFieldQuietly (const juce::String& text)
{
    // The flag is set only for this scope and its previous value is restored on exit.
    // textEditorTextChanged skips this change, while later typing is filtered again.
    const juce::ScopedValueSetter<bool> quiet (ignoreTextChanges, true);
    nameField.setText (text, false);
    nameField.repaint();
}

//==============================================================================
int PresetBrowserComponent::getNumRows() { return (int) visibleRows.size(); }

// Draws an inset rounded highlight, a dot for the current preset, a right-aligned "factory" tag
// and the name, which starts at 16 × scale instead of 10 × scale when the dot is drawn. At scale
// 1, a 300 px factory row puts the 64 px tag at x 226 and gives the name 300 − 20 − 64 = 216 px.
void PresetBrowserComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto* entry = entryAtRow (row);
    if (entry == nullptr)
        return;

    const auto s = uiScale;
    if (rowIsSelected)
    {
        g.setColour (selectedRowColour);
        // Width and height are held at zero, so a row narrower than the inset draws nothing
        // negative.
        g.fillRoundedRectangle (2.0f * s, 2.0f * s, std::max (0.0f, (float) width - 4.0f * s),
                                std::max (0.0f, (float) height - 4.0f * s), 6.0f * s);
    }

    const auto current = isCurrentPreset (*entry);
    if (current)
    {
        const auto diameter = 6.0f * s;
        g.setColour (dotColour);
        g.fillEllipse (6.0f * s, ((float) height - diameter) * 0.5f, diameter, diameter);
    }

    const auto tagWidth = entry->factory ? juce::roundToInt (64.0f * s) : 0;
    if (entry->factory)
    {
        g.setColour (factoryTagColour);
        g.setFont (makeFont (11.5f * s));
        g.drawText ("factory", width - tagWidth - juce::roundToInt (10.0f * s), 0, tagWidth, height, juce::Justification::centredRight, false);
    }

    g.setColour (rowText);
    g.setFont (makeFont (13.5f * s));
    g.drawText (entry->name, juce::roundToInt ((current ? 16.0f : 10.0f) * s), 0, width - 20 - tagWidth, height,
                juce::Justification::centredLeft, true);
}

void PresetBrowserComponent::selectedRowsChanged (int)
{
    // Whether it comes from a click, a key or code, a new selection puts its name into the field
    // and re-evaluates the buttons.
    showSelectedName();
    updateButtons();
}

void PresetBrowserComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // A row without an entry is ignored. Selecting the row first makes loadSelected act on the row
    // that was clicked.
    if (entryAtRow (row) == nullptr)
        return;
    presetList.selectRow (row, true, true);
    loadSelected();
}

void PresetBrowserComponent::focusNameField() { nameFieldFocus.start(); }

// Keys the list and the buttons leave unused come here.
bool PresetBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    // Only Escape is used, and it closes the enclosing call-out. Returning false hands every other
    // key on to the parent.
    if (key != juce::KeyPress::escapeKey)
        return false;
    dismissCallout();
    return true;
}

void PresetBrowserComponent::buttonClicked (juce::Button* button)
{
    if (button == &loadButton)
        loadSelected();
    else if (button == &saveButton)
        saveFromNameField();
    else if (button == &deleteButton)
        deleteSelected();
    else if (button == &revealButton)
        processor.presets().revealPresetFile (selectedPresetPath()); // nothing for a factory preset
}

void PresetBrowserComponent::textEditorTextChanged (juce::TextEditor&)
{
    // Changes made through setNameFieldQuietly stop here. Typed text refilters the list, which may
    // in turn select and respell a matching preset.
    if (ignoreTextChanges)
        return;
    applyFilter();
    updateButtons();
}

// Return saves under the typed name, just like the Save button, including the question before a
// file is replaced.
void PresetBrowserComponent::textEditorReturnKeyPressed (juce::TextEditor&) { saveFromNameField(); }

// Escape inside the field closes the call-out in the same way as keyPressed.
void PresetBrowserComponent::textEditorEscapeKeyPressed (juce::TextEditor&) { dismissCallout(); }

//==============================================================================
void PresetBrowserComponent::loadSelected()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto path = selectedPresetPath();
    // With no existing file selected nothing happens at all: no undo step, no label update, no
    // onPresetChanged, and the call-out stays open.
    if (! isExistingFile (path))
        return;

    {
        // The load and the storing of the active slot share this one "Load preset" step, and a
        // failed load cancels it. The braces close the step before the label is updated and the
        // owner is told.
        UndoStep step (processor.undoHistory(), "Load preset");
        if (processor.presets().loadPresetFile (path))
            processor.state().storeSlot (processor.state().activeSlot());
        else
            step.cancel();
    }

    // These run even after a failed load, and the call-out closes either way.
    updateCurrentLabel();
    juce::NullCheckedInvocation::invoke (onPresetChanged);
    dismissCallout();
}

void PresetBrowserComponent::saveFromNameField()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto name = presetSearch::cleanText (nameField.getText());
    // Blank or whitespace-only text saves nothing.
    if (name.isEmpty())
        return;

    const auto target = saveTargetFor (name);
    // For an existing target the save waits for the answer. The path is captured by value, so OK
    // writes the file that was asked about.
    if (target.existsAsFile())
    {
        ask ("Replace existing preset?", "A preset named " + quoted (name) + " already exists.\n\nReplace it?",
             [this, path = target.getFullPathName()] { saveTo (path); });
        return;
    }
    // The folder is ensured only for a new file, since an existing target's folder already exists.
    processor.presets().library().ensurePresetFolder();
    saveTo (target.getFullPathName());
}

// What decides is the file that saving would write, not the text as typed: the library
// sanitises names ("Bass?" is written as "Bass_"), and a name differing from a listed one only
// in case means that preset. A factory preset's name gives the user's own file: the factory
// preset stays, behind it, until that file is deleted.
juce::File PresetBrowserComponent::saveTargetFor (const juce::String& name) const
{
    const auto fileName = PresetLibrary::sanitisePresetName (name);
    // Only user entries whose file exists are matched. Anything else, including a factory preset's
    // name, goes to presetFileForName for the user's own file.
    for (const auto& entry : entries)
        if (! entry.factory && entry.name.equalsIgnoreCase (fileName) && isExistingFile (entry.path))
            return juce::File (entry.path);
    return processor.presets().library().presetFileForName (name);
}

void PresetBrowserComponent::saveTo (const juce::String& path)
{
    // A failed save leaves the state, the list and the field as they were.
    if (processor.presets().savePresetFile (path))
        afterSave (path);
}

void PresetBrowserComponent::afterSave (const juce::String& path)
{
    auto& state = processor.state();
    // The saved file becomes the active slot's preset, so the refresh marks and selects it and
    // fills the just-cleared field with its name. Unlike a load, the call-out stays open.
    state.setPresetIdentity (path, PresetLibrary::presetNameOf (juce::File (path)));
    state.storeSlot (state.activeSlot());

    setNameFieldQuietly ({});
    refreshPresetList();
    updateCurrentLabel();
    juce::NullCheckedInvocation::invoke (onPresetChanged);
}

void PresetBrowserComponent::deleteSelected()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* entry = selectedEntry();
    // These are the same conditions that enable the Delete button, checked again at the click.
    if (entry == nullptr || entry->factory || ! isExistingFile (entry->path))
        return;
    // The path is copied because entry points into entries, which the refresh after deletion
    // replaces.
    const auto path = entry->path;

    ask ("Delete preset?",
         "Delete " + quoted (juce::File (path).getFileNameWithoutExtension()) + "?\n\nThis cannot be undone.",
         [self = juce::Component::SafePointer (this), path]
         {
             // The deletion is posted to the message loop instead of running in the answer
             // callback. The answer and the posted call each check the SafePointer, so a panel
             // that has closed in between deletes nothing.
             juce::MessageManager::callAsync (
                 [self, path]
                 {
                     if (self != nullptr)
                         self->afterDelete (path);
                 });
         });
}

void PresetBrowserComponent::afterDelete (const juce::String& path)
{
    // A failed delete refreshes too: the list then shows that the file is still there.
    processor.presets().deletePresetFile (path);
    // The field is cleared so that the deleted preset's name, put there when it was selected, does
    // not linger as a save name.
    setNameFieldQuietly ({});
    refreshPresetList();
    updateCurrentLabel();
    juce::NullCheckedInvocation::invoke (onPresetChanged);
}

void PresetBrowserComponent::ask (const juce::String& title, const juce::String& message,
                                  std::function<void()> onConfirmed)
{
    // Only the latest question is kept, for the destructor to close. The confirmed action runs
    // only on OK and only while this panel still exists.
    question = PresetQuestion::ask (*this, title, message,
                                    [self = juce::Component::SafePointer (this), confirmed = std::move (onConfirmed)] (bool ok)
                                    {
                                        if (ok && self != nullptr)
                                            confirmed();
                                    });
}

void PresetBrowserComponent::dismissCallout()
{
    // Closes the CallOutBox this panel sits in. A panel shown anywhere else ignores the request.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==============================================================================
void PresetBrowserComponent::paint (juce::Graphics& g)
{
    // The half-pixel inset keeps an outline uiScale wide inside the bounds, and both sizes are
    // held at zero for a tiny panel.
    g.setColour (outlineColour);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, (float) getWidth() - 1.0f),
                            std::max (0.0f, (float) getHeight() - 1.0f), outlineCornerRadius(), uiScale);
}

void PresetBrowserComponent::resized()
{
    // All geometry comes from layoutPresetBrowser. The button order here must match the layout's
    // array: Load, Save, Delete, Reveal.
    const auto layout = layoutPresetBrowser (getWidth(), getHeight(), uiScale);
    titleLabel.setBounds (layout.title);
    currentLabel.setBounds (layout.current);
    presetList.setBounds (layout.list);
    nameField.setBounds (layout.nameField);
    loadButton.setBounds (layout.buttons[0]);
    saveButton.setBounds (layout.buttons[1]);
    deleteButton.setBounds (layout.buttons[2]);
    revealButton.setBounds (layout.buttons[3]);

    // The current preset was selected before the list had a size to scroll in: shown now, with
    // as much of the top of the list as fits beside it.
    if (const auto row = presetList.getSelectedRow(); row >= 0)
    {
        presetList.getViewport()->setViewPosition (0, 0);
        presetList.scrollToEnsureRowIsOnscreen (row);
    }
}
} // namespace tessival

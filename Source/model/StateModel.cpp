/*
 * Keeps the parameter tree, the published curves and the two slot identities in step. captureState
 * builds a document from the parameters plus the live curves. applyState takes back a full
 * document or a snapshot, and for a snapshot it keeps the live A/B part. The slots store snapshots
 * and identities in the tree, mirrored in slotIdentities, and host save and restore pass through
 * ensureSlots and loadSlot. Dirty marking goes through markPresetModified, which off the message
 * thread only sets a flag for applyPendingPresetModification.
 */
#include "model/StateModel.h"

#include "model/CurveTree.h"
#include "model/XmlInput.h"

namespace tessival
{
namespace
{
const juce::Identifier paramType { "PARAM" }, idId { "id" }, valueId { "value" }, uiShowParamsId { "uiShowParams" },
    uiPresetId { "uiPreset" };
} // namespace

StateModel::StateModel (juce::AudioProcessorValueTreeState& p, CurveModel& c, juce::ChangeBroadcaster& ch,
                        std::function<void()> notify)
    : parameters (p),
      curves (c),
      changes (ch),
      notifyCurveEdited (std::move (notify))
{
    // A change made off the message thread (automation on the audio thread) is noticed here.
    startTimerHz (10);
}

StateModel::~StateModel()
{
    // The timer stops before the members go away, so no callback runs on a half-destroyed object.
    stopTimer();
}

juce::ValueTree StateModel::captureState (bool includeCompare) const
{
    // copyState returns a separate tree, so the edits below leave the live state alone.
    auto tree = parameters.copyState();

    // Every child whose type is one of the three curve types is removed; the loop runs backwards
    // so indexes stay valid, and break stops testing a child already removed.
    for (int i = tree.getNumChildren(); --i >= 0;)
        for (int index = 0; index < numCurves; ++index)
            if (tree.getChild (i).hasType (CurveTree::typeFor (index)))
            {
                tree.removeChild (i, nullptr);
                break;
            }

    const CurvePtr live[] { curves.curve (mainCurve), curves.curve (midCurve), curves.curve (sideCurve) };
    // Curves are appended only when all three exist. Otherwise the document carries none, since
    // the old ones were removed above.
    if (live[0] != nullptr && live[1] != nullptr && live[2] != nullptr)
        for (int index = 0; index < numCurves; ++index)
            tree.appendChild (CurveTree::make (index, *live[index]), nullptr);

    if (! includeCompare)
        SlotTree::stripCompare (tree);

    return tree;
}

bool StateModel::applyState (const juce::ValueTree& tree)
{
    // A tree with another root type is rejected before anything changes.
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return false;

    // Suppression keeps readCurves from marking the preset modified while a document is applied.
    ScopedSuppressChangeTracking suppress (*this);

    // The caller's tree is copied, so the replacements below do not change it.
    auto incoming = tree.createCopy();
    replaceNonFiniteParameterValues (incoming);

    // A full document with "Compare" replaces the A/B part as well.
    if (! incoming.getChildWithName (SlotTree::compareType).isValid())
    {
        // A snapshot (slot, preset, undo step): the live A/B part stays.
        const auto live = parameters.copyState();
        const auto liveActive = (int) live.getProperty (SlotTree::compareActiveId, 0);
        juce::ValueTree liveCompare;
        // Of several live "Compare" children, the last one is carried over.
        for (const auto& child : live)
            if (child.hasType (SlotTree::compareType))
                liveCompare = child;

        SlotTree::stripCompare (incoming);
        if (liveCompare.isValid())
            incoming.appendChild (liveCompare.createCopy(), nullptr);
        // compareActive is always set, clamped, so a stored 7 becomes 1.
        incoming.setProperty (SlotTree::compareActiveId, SlotTree::clampSlot (liveActive), nullptr);
    }

    parameters.replaceState (incoming);
    readCurves (incoming);
    return true;
}

void StateModel::replaceNonFiniteParameterValues (juce::ValueTree& tree) const
{
    for (auto child : tree)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueId))
            continue;

        // Only NaN or infinite values go on; finite ones stay.
        if (std::isfinite ((double) child[valueId]))
            continue;

        // A non-finite value takes the parameter's current value, so a NaN "mix" keeps the live
        // mix; an unknown id loses the property.
        if (auto* live = parameters.getRawParameterValue (child[idId].toString()))
            child.setProperty (valueId, live->load(), nullptr);
        else
            child.removeProperty (valueId, nullptr);
    }
}

bool StateModel::readCurves (const juce::ValueTree& tree)
{
    bool anyRead = false;

    for (int index = 0; index < numCurves; ++index)
    {
        auto data = CurveTree::read (tree, index);
        // A curve that is missing or that the model rejects is skipped, and the others are still
        // read.
        if (! data || ! curves.publish (index, std::move (data->nodes), std::move (data->segmentKinds)))
            continue;

        anyRead = true;
        // This has no effect while suppressed or once the preset is already dirty.
        markPresetModified();
    }

    return anyRead;
}

void StateModel::getStateInformation (juce::MemoryBlock& destination)
{
    // Slots exist and the active slot holds the live settings before the document is captured.
    ensureSlots();
    storeSlot (activeSlot());

    auto document = captureState (true);
    // ensureSlots has set compareActive on the live tree, so this fallback only covers a capture
    // without it.
    if (! document.hasProperty (SlotTree::compareActiveId))
        document.setProperty (SlotTree::compareActiveId, activeSlot(), nullptr);

    if (auto xml = document.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool StateModel::setStateInformation (const void* data, int sizeInBytes)
{
    // A document that fails to parse or is rejected leaves the state unchanged.
    const auto xml = XmlInput::parseChunk (data, sizeInBytes);
    if (xml == nullptr || ! applyState (juce::ValueTree::fromXml (*xml)))
        return false;

    // Slots lacking a snapshot get the applied state, identities are read from the tree, and
    // loading the active slot makes the live state match its snapshot.
    ensureSlots();
    for (int slot = 0; slot < SlotTree::numSlots; ++slot)
        readSlotIdentity (slot);
    loadSlot (activeSlot());
    // The tree was replaced, not changed: its listeners hear nothing they could follow. Hosts
    // may restore from any thread, so the editor looks for this on its own timer.
    ++restores;
    return true;
}

int StateModel::activeSlot() const
{
    // A missing property reads as 0, and an out-of-range value is clamped.
    return SlotTree::clampSlot ((int) parameters.state.getProperty (SlotTree::compareActiveId, 0));
}

void StateModel::ensureSlots()
{
    auto& root = parameters.state;
    if (! root.getChildWithName (SlotTree::compareType).isValid())
        root.appendChild (juce::ValueTree (SlotTree::compareType), nullptr);
    if (! root.hasProperty (SlotTree::compareActiveId))
        root.setProperty (SlotTree::compareActiveId, 0, nullptr);

    // A slot without a snapshot receives the current live state.
    for (int slot = 0; slot < SlotTree::numSlots; ++slot)
        if (! SlotTree::findSnapshot (SlotTree::findSlot (root, slot)).isValid())
            storeSlot (slot);
}

void StateModel::storeSlot (int slot)
{
    slot = SlotTree::clampSlot (slot);
    // The snapshot has no A/B part, so slots never nest inside each other.
    const auto snapshot = captureState (false);
    auto slotTree = SlotTree::findOrCreateSlot (parameters.state, slot);
    SlotTree::replaceSnapshot (slotTree, snapshot);
    SlotTree::writeIdentity (slotTree, slotIdentities[(std::size_t) slot]);
}

bool StateModel::loadSlot (int slot)
{
    slot = SlotTree::clampSlot (slot);
    // The identity comes from the tree, not from slotIdentities; if applyState fails, both are
    // left as they were.
    const auto slotTree = SlotTree::findSlot (parameters.state, slot);
    const auto snapshot = SlotTree::findSnapshot (slotTree);
    if (! snapshot.isValid())
        return false;

    const auto identity = SlotTree::readIdentity (slotTree);
    if (! applyState (snapshot))
        return false;

    slotIdentities[(std::size_t) slot] = identity;
    return true;
}

void StateModel::readSlotIdentity (int slot)
{
    slot = SlotTree::clampSlot (slot);
    const auto slotTree = SlotTree::findSlot (parameters.state, slot);
    // A missing slot gives an empty identity.
    slotIdentities[(std::size_t) slot] = slotTree.isValid() ? SlotTree::readIdentity (slotTree) : PresetIdentity {};
}

void StateModel::writeSlotIdentity (int slot)
{
    slot = SlotTree::clampSlot (slot);
    auto slotTree = SlotTree::findOrCreateSlot (parameters.state, slot);
    SlotTree::writeIdentity (slotTree, slotIdentities[(std::size_t) slot]);
}

void StateModel::markPresetModified()
{
    // Off the message thread only the flag is set, and suppression is not checked on this path.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        presetModificationPending.store (true);
        return;
    }

    if (! suppressChangeTracking())
        markActivePresetModifiedNow();
}

void StateModel::applyPendingPresetModification()
{
    if (presetModificationPending.exchange (false))
        markActivePresetModifiedNow();
}

void StateModel::markActivePresetModifiedNow()
{
    auto& identity = slotIdentities[(std::size_t) activeSlot()];
    // An already dirty preset writes nothing and sends no message, so there is one message per
    // clean-to-dirty change.
    if (identity.presetDirty)
        return;

    identity.presetDirty = true;
    writeSlotIdentity (activeSlot());
    changes.sendChangeMessage();
}

// An empty identity also has presetDirty false.
void StateModel::clearPresetIdentity (int slot) { setSlotIdentity (slot, {}); }

void StateModel::setSlotIdentity (int slot, const PresetIdentity& identity)
{
    slotIdentities[(std::size_t) SlotTree::clampSlot (slot)] = identity;
    writeSlotIdentity (slot);
}

juce::String StateModel::getPresetDisplayName() const
{
    const auto& name = slotIdentity (activeSlot()).presetName;
    // With no preset name, "(unsaved)" is shown.
    return name.isNotEmpty() ? name : juce::String ("(unsaved)");
}

void StateModel::switchSlot (int target)
{
    target = SlotTree::clampSlot (target);
    ensureSlots();
    const auto current = activeSlot();

    // On a same-slot switch, live settings are replaced by the slot's stored snapshot.
    if (target == current)
    {
        parameters.state.setProperty (SlotTree::compareActiveId, target, nullptr);
        loadSlot (target);
        return;
    }

    // The current slot is stored before compareActive changes, so the slot being left keeps the
    // live settings.
    storeSlot (current);
    parameters.state.setProperty (SlotTree::compareActiveId, target, nullptr);
    notifyCurveEdited();
    changes.sendChangeMessage();

    // A target without a snapshot takes the current live state, which it then loads.
    if (! loadSlot (target))
    {
        storeSlot (target);
        loadSlot (target);
    }
}

void StateModel::copySlot (int source, int destination)
{
    // A source with no snapshot leaves the destination untouched; identities are never copied.
    const auto snapshot = SlotTree::findSnapshot (SlotTree::findSlot (parameters.state, SlotTree::clampSlot (source)));
    if (! snapshot.isValid())
        return;

    auto destinationSlot = SlotTree::findOrCreateSlot (parameters.state, SlotTree::clampSlot (destination));
    // The copy keeps the two slots from sharing one node.
    SlotTree::replaceSnapshot (destinationSlot, snapshot.createCopy());
}

void StateModel::bumpCurveRevision()
{
    if (suppressChangeTracking())
        return;

    // Each call raises the "curveRev" property by one.
    parameters.state.setProperty ("curveRev", ++revision, nullptr);
    notifyCurveEdited();
}

void StateModel::setPresetIdentity (const juce::String& path, const juce::String& name)
{
    // A newly set identity is always clean.
    slotIdentities[(std::size_t) activeSlot()] = { path, name, false };
    writeSlotIdentity (activeSlot());
    changes.sendChangeMessage();
}

void StateModel::setUiShowParams (bool show) { parameters.state.setProperty (uiShowParamsId, show, nullptr); }
// An unset value reads as true.
bool StateModel::getUiShowParams() const { return (bool) parameters.state.getProperty (uiShowParamsId, true); }
// The preset is clamped to 0–3, so 7 becomes 3; getUiPreset reads -1 when it was never set.
void StateModel::setUiPreset (int preset) { parameters.state.setProperty (uiPresetId, juce::jlimit (0, 3, preset), nullptr); }
int StateModel::getUiPreset() const { return (int) parameters.state.getProperty (uiPresetId, -1); }
} // namespace tessival

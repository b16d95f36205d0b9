// The host chunk is the user's session: everything must come back exactly, and nothing a
// damaged or foreign chunk holds may change the instance or reach the audio.
#include <gtest/gtest.h>

#include "processor/TessivalAudioProcessor.h"

using namespace tessival;

namespace
{
// Saves the full state through the host entry point, as a host does when it stores a session.
juce::MemoryBlock chunkOf (TessivalAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Wraps XML in the framework's binary chunk form, so a test can edit a saved document by hand and
// load it back.
juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// Returns null when the chunk is not a valid binary XML block.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

// Loads through the host entry point, passing the chunk's own size.
void load (TessivalAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

// Takes a value in the parameter's own units and converts it to 0..1 before setting it.
// setValueNotifyingHost also informs listeners, as a user edit would.
void setPlain (TessivalAudioProcessor& processor, const char* id, float plain)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

float plainValue (TessivalAudioProcessor& processor, const char* id)
{
    // Reads the plain value, in the parameter's own units, from the tree's atomic.
    return processor.parameters.getRawParameterValue (id)->load();
}

// Every parameter at a value of its own, away from the default.
void setEveryParameter (TessivalAudioProcessor& processor, float fraction)
{
    // A parameter whose default lies within 0.1 of fraction gets 1 - fraction instead: with
    // fraction 0.8, a default of 0.75 leads to 0.2.
    for (auto* param : processor.getParameters())
        param->setValueNotifyingHost (std::abs (param->getDefaultValue() - fraction) > 0.1f ? fraction : 1.0f - fraction);
}

// Three nodes with x rising from -90 to 0 make two segments, matching the two segment flags passed
// with them.
const std::vector<CurveNode> kneeNodes { { -90, -90 }, { -30, -12 }, { 0, 0 } };
} // namespace

TEST (StateDocument, RoundTripRestoresParametersCurvesSlotsIdentitiesAndEditorProperties)
{
    TessivalAudioProcessor original;
    // Slot B is filled first: compareActive 1 makes B active, its values are set, and storeSlot(1)
    // saves them. Then A becomes active with different values, so the chunk carries two distinct
    // slots plus the live state.
    original.parameters.state.setProperty ("compareActive", 1, nullptr); // B holds these
    setEveryParameter (original, 0.8f);
    ASSERT_TRUE (original.setCurve (midCurve, { { -90, -90 }, { -40, -45 }, { -10, -20 }, { 0, -15 } }, { 0, 1, 1 }, false));
    original.state().setPresetIdentity ("/presets/Bass.tvpreset", "Bass");
    original.state().storeSlot (1);

    original.parameters.state.setProperty ("compareActive", 0, nullptr); // and A these
    setEveryParameter (original, 0.3f);
    ASSERT_TRUE (original.setCurve (mainCurve, kneeNodes, { 0, 1 }, false));
    ASSERT_TRUE (original.setCurve (sideCurve, { { -90, -90 }, { -60, -50 }, { 0, -6 } }, { 1, 0 }, false));
    original.state().setPresetIdentity ("/presets/Drums.tvpreset", "Drums");
    original.state().setUiShowParams (false);
    original.state().setUiPreset (2);

    const auto chunk = chunkOf (original);
    TessivalAudioProcessor restored;
    load (restored, chunk);

    for (auto* param : original.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        EXPECT_FLOAT_EQ (plainValue (restored, ranged->getParameterID().toRawUTF8()),
                         plainValue (original, ranged->getParameterID().toRawUTF8()))
            << ranged->getParameterID();
    }

    for (int index = 0; index < numCurves; ++index)
    {
        EXPECT_EQ (restored.getCurveNodes (index), original.getCurveNodes (index)) << index;
        EXPECT_EQ (restored.getCurveSegmentKinds (index), original.getCurveSegmentKinds (index)) << index;
    }

    // The restored instance comes back on slot A, with both slot identities and clean dirty flags.
    EXPECT_EQ (restored.state().activeSlot(), 0);
    EXPECT_EQ (restored.state().slotIdentity (0), (PresetIdentity { "/presets/Drums.tvpreset", "Drums", false }));
    EXPECT_EQ (restored.state().slotIdentity (1), (PresetIdentity { "/presets/Bass.tvpreset", "Bass", false }));
    EXPECT_FALSE (restored.state().getUiShowParams());
    EXPECT_EQ (restored.state().getUiPreset(), 2);
    EXPECT_NEAR (restored.curves().gainCompensationDb(), original.curves().gainCompensationDb(), 1e-6f);

    // Slot B's stored settings arrive intact too.
    const auto restoredXml = xmlOf (chunkOf (restored)), originalXml = xmlOf (chunkOf (original));
    // Saving the restored instance must give XML equivalent to the original's, which checks every
    // stored part at once, slot B included.
    EXPECT_TRUE (restoredXml->isEquivalentTo (originalXml.get(), true))
        << restoredXml->toString() << "\n---\n" << originalXml->toString();
    // Switching to slot B applies its stored mid curve, with its three segment kinds.
    ASSERT_TRUE (restored.state().loadSlot (1));
    EXPECT_EQ (restored.getCurveSegmentKinds (midCurve), (SegmentKinds { 0, 1, 1 }));
    EXPECT_EQ (restored.state().slotIdentity (1).presetName, "Bass");
}

// The framework's binary XML layout is four magic bytes, a 32-bit little-endian length, the UTF-8
// XML, and a terminating zero byte. The length leaves out the 8-byte header and the zero, hence
// size - 9.
TEST (StateDocument, ChunkIsBinaryXmlWithMagicLengthAndTrailingZero)
{
    TessivalAudioProcessor processor;
    const auto chunk = chunkOf (processor);
    const auto* bytes = static_cast<const std::uint8_t*> (chunk.getData());

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    // The XML text starts after the 8 header bytes and is written without line breaks.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (StateDocument, CurvesAreStoredLastWithOnePointPerNodeAndOneFlagPerSegment)
{
    TessivalAudioProcessor processor;
    ASSERT_TRUE (processor.setCurve (mainCurve, kneeNodes, { 0, 1 }, false));

    // The main, mid and side curves are the last three children, in that order. segLinear holds
    // one character per segment, so the main curve's flags {0, 1} become "01", and its three nodes
    // become three children.
    const auto tree = processor.state().captureState (true);
    const auto count = tree.getNumChildren();
    ASSERT_GE (count, 3);
    EXPECT_TRUE (tree.getChild (count - 3).hasType ("Spline"));
    EXPECT_TRUE (tree.getChild (count - 2).hasType ("SplineMid"));
    EXPECT_TRUE (tree.getChild (count - 1).hasType ("SplineSide"));

    const auto spline = tree.getChild (count - 3);
    EXPECT_EQ (spline["segLinear"].toString(), "01");
    ASSERT_EQ (spline.getNumChildren(), 3);
    EXPECT_EQ ((double) spline.getChild (1)["x"], -30.0);
    EXPECT_EQ ((double) spline.getChild (1)["y"], -12.0);
    // The untouched mid curve carries one segment flag.
    EXPECT_EQ (tree.getChild (count - 2)["segLinear"].toString(), "0");
}

TEST (StateDocument, SnapshotsNeverHoldTheAbPartAndFullDocumentsAlwaysDo)
{
    TessivalAudioProcessor processor;
    // captureState(false) gives the snapshot form, which has neither the Compare child nor
    // compareActive, while the host chunk carries both.
    const auto snapshot = processor.state().captureState (false);
    EXPECT_FALSE (snapshot.getChildWithName ("Compare").isValid());
    EXPECT_FALSE (snapshot.hasProperty ("compareActive"));

    const auto full = xmlOf (chunkOf (processor));
    ASSERT_NE (full, nullptr);
    EXPECT_NE (full->getChildByName ("Compare"), nullptr);
    EXPECT_TRUE (full->hasAttribute ("compareActive"));

    // Slots hold snapshots.
    const auto slotSnapshot = processor.parameters.state.getChildWithName ("Compare").getChild (0).getChild (0).getChild (0);
    EXPECT_TRUE (slotSnapshot.hasType ("PARAMETERS"));
    EXPECT_FALSE (slotSnapshot.getChildWithName ("Compare").isValid());
    EXPECT_FALSE (slotSnapshot.hasProperty ("compareActive"));
}

TEST (StateDocument, LoadingNeitherMarksThePresetModifiedNorTogglesCurveDirty)
{
    TessivalAudioProcessor source;
    source.state().setPresetIdentity ("/p/Keys.tvpreset", "Keys");
    setPlain (source, "attack", 80.0f);
    ASSERT_TRUE (source.setCurve (mainCurve, kneeNodes, {}, false));
    source.state().setPresetIdentity ("/p/Keys.tvpreset", "Keys"); // saved as it now is
    const auto chunk = chunkOf (source);

    TessivalAudioProcessor target;
    const auto dirtyBefore = plainValue (target, "curveDirty");
    // A slot saved clean must arrive clean, and loading must leave curveDirty as it was while
    // still applying the saved parameter values.
    load (target, chunk);

    EXPECT_FALSE (target.state().slotIdentity (0).presetDirty);
    EXPECT_EQ (plainValue (target, "curveDirty"), dirtyBefore);
    EXPECT_FLOAT_EQ (plainValue (target, "attack"), 80.0f);
}

TEST (StateDocument, EditorPresetIsClampedOnlyWhenWritten)
{
    TessivalAudioProcessor processor;
    processor.state().setUiPreset (9);
    // setUiPreset clamps, so 9 becomes 3.
    EXPECT_EQ (processor.state().getUiPreset(), 3);

    auto xml = xmlOf (chunkOf (processor));
    // 7 is written into the live attribute and into each slot's state, beyond what setUiPreset
    // accepts, and loading keeps it as it is.
    xml->setAttribute ("uiPreset", 7);
    for (auto* slotState : xml->getChildByName ("Compare")->getChildIterator())
        slotState->getChildByName ("State")->getFirstChildElement()->setAttribute ("uiPreset", 7);
    load (processor, chunkFromXml (*xml));
    EXPECT_EQ (processor.state().getUiPreset(), 7);

    TessivalAudioProcessor fresh;
    // A fresh instance reports -1 and shows parameters.
    EXPECT_EQ (fresh.state().getUiPreset(), -1);
    EXPECT_TRUE (fresh.state().getUiShowParams());
}

TEST (StateDocument, CurveEditsToggleCurveDirtyOnlyWhenTheHostShouldHear)
{
    TessivalAudioProcessor processor;
    const auto start = plainValue (processor, "curveDirty");

    // setCurve, called as here, leaves curveDirty alone. notifyCurveEdited flips it each time, so
    // a second call brings it back to the start.
    ASSERT_TRUE (processor.setCurve (mainCurve, kneeNodes, {}, false));
    EXPECT_EQ (plainValue (processor, "curveDirty"), start);

    processor.notifyCurveEdited();
    EXPECT_NE (plainValue (processor, "curveDirty"), start);
    processor.notifyCurveEdited();
    EXPECT_EQ (plainValue (processor, "curveDirty"), start);

    {
        // While the scope lives, neither call flips curveDirty or raises the revision, and no
        // curveRev property appears in the tree.
        StateModel::ScopedSuppressChangeTracking suppress (processor.state());
        processor.notifyCurveEdited();
        processor.bumpCurveRevision();
    }
    EXPECT_EQ (plainValue (processor, "curveDirty"), start);
    EXPECT_EQ (processor.curveRevision(), 0);
    EXPECT_FALSE (processor.parameters.state.hasProperty ("curveRev"));

    // Without suppression a bump raises the revision to 1, stores it as curveRev in the tree, and
    // flips curveDirty.
    processor.bumpCurveRevision();
    EXPECT_EQ (processor.curveRevision(), 1);
    EXPECT_EQ ((int) processor.parameters.state["curveRev"], 1);
    EXPECT_NE (plainValue (processor, "curveDirty"), start);
}

TEST (StateDocument, ParameterAndCurveEditsMarkTheActivePresetModifiedOnce)
{
    TessivalAudioProcessor processor;
    processor.state().setPresetIdentity ("/p/Vox.tvpreset", "Vox");
    EXPECT_FALSE (processor.state().slotIdentity (0).presetDirty);

    // A parameter edit marks slot A's identity modified, both in the model and in the Compare
    // child's presetDirty property.
    setPlain (processor, "mix", 50.0f);
    EXPECT_TRUE (processor.state().slotIdentity (0).presetDirty);
    EXPECT_TRUE ((bool) processor.parameters.state.getChildWithName ("Compare").getChild (0)["presetDirty"]);

    // Setting the identity again clears the flag, so the curve edit can be seen to set it on its
    // own.
    processor.state().setPresetIdentity ("/p/Vox.tvpreset", "Vox");
    ASSERT_TRUE (processor.setCurve (sideCurve, kneeNodes, {}, false));
    EXPECT_TRUE (processor.state().slotIdentity (0).presetDirty);
}

// Damaged chunks: nothing at all may change.
TEST (StateDocument, CorruptChunksChangeNothing)
{
    TessivalAudioProcessor processor;
    setPlain (processor, "release", 900.0f);
    ASSERT_TRUE (processor.setCurve (mainCurve, kneeNodes, { 0, 1 }, false));
    // Every damaged chunk below must leave the instance saving exactly these bytes.
    const auto good = chunkOf (processor);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    // Copies the good chunk and overwrites its length field, bytes 4..7, in little-endian order.
    auto withLength = [&] (std::uint32_t length) {
        juce::MemoryBlock chunk (good);
        auto* bytes = static_cast<std::uint8_t*> (chunk.getData());
        bytes[4] = (std::uint8_t) length;
        bytes[5] = (std::uint8_t) (length >> 8);
        bytes[6] = (std::uint8_t) (length >> 16);
        bytes[7] = (std::uint8_t) (length >> 24);
        return chunk;
    };
    // Builds a chunk in the framework's layout: magic, length, text, then a zero byte. writeInt
    // writes little-endian, so 0x21324356 gives the same four bytes the layout test checks.
    auto binaryOf = [] (const char* text) {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (text));
        out.write (text, std::strlen (text));
        out.writeByte (0);
        return chunk;
    };
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // The first cases break the header: too short, wrong magic, a zero length, or 0x80000000,
    // which is negative when read as a signed 32-bit int. The rest put text that is not valid XML,
    // another plug-in's XML, or bytes that are not valid UTF-8 behind a valid header.
    const struct
    {
        const char* what;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (goodBytes, 8) },
        { "wrong magic", wrongMagic },
        { "length 0", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "XML cut short", juce::MemoryBlock (goodBytes, good.getSize() / 2) },
        { "length beyond the data cuts the XML", [&] {
              // The header claims twice the real size while the data stops 40 bytes short, so the
              // XML ends early.
              auto chunk = withLength ((std::uint32_t) good.getSize() * 2);
              chunk.setSize (good.getSize() - 40);
              return chunk;
          }() },
        { "not XML", binaryOf ("this is not xml at all") },
        { "XML of another plug-in", binaryOf ("<?xml version=\"1.0\"?><OtherPlugin gain=\"3\"/>") },
        { "binary garbage", binaryOf ("\x01\x02\x03<<>>") },
        // Found by fuzzing: the framework's parser read past its buffer on this.
        { "UTF-8 cut inside an attribute", binaryOf ("<P x=\"\xf5") },
        { "malformed continuation bytes", binaryOf ("<?xml \xed\xed\xed\xed\xed\xed\xed\xed\xed\xed\"?>") },
        // The parser steps over a 0xff as if three bytes followed it, past the end of the text.
        { "bytes that are never UTF-8 in an element's text", binaryOf ("<PARAMETERS>\xff\xff\xff\xff\xff") },
    };

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        // Comparing whole saved chunks catches any change at all, slots and editor properties
        // included.
        EXPECT_EQ (chunkOf (processor), good) << c.what;
        EXPECT_FLOAT_EQ (plainValue (processor, "release"), 900.0f) << c.what;
        EXPECT_EQ (processor.getCurveSegmentKinds (mainCurve), (SegmentKinds { 0, 1 })) << c.what;
    }
}

// A good document with one bad curve: that curve stays as it was, the rest applies.
TEST (StateDocument, BadCurvesInAGoodDocumentLeaveOnlyThatCurveAsItWas)
{
    // Coordinates as a document carries them: text.
    const struct
    {
        // The rows give too few nodes, non-finite coordinates, and x values that do not strictly
        // rise. Each makes the main curve invalid as a whole.
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> points;
    } cases[] = {
        { "no points", {} },
        { "one node", { { "-90", "-90" } } },
        { "NaN y", { { "-90", "-90" }, { "-40", "nan" }, { "0", "0" } } },
        { "Inf x", { { "-90", "-90" }, { "inf", "-40" }, { "0", "0" } } },
        { "unordered", { { "-90", "-90" }, { "-20", "-20" }, { "-40", "-40" }, { "0", "0" } } },
        { "repeated x", { { "-90", "-90" }, { "-40", "-40" }, { "-40", "-30" }, { "0", "0" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TessivalAudioProcessor source;
        // The source's attack and side curve show that the rest of the document still applies.
        setPlain (source, "attack", 3.0f);
        ASSERT_TRUE (source.setCurve (sideCurve, kneeNodes, { 1, 1 }, false));
        auto xml = xmlOf (chunkOf (source));

        // Damage the main curve everywhere it is stored: live document and both slots.
        auto damage = [&] (juce::XmlElement& document) {
            auto* spline = document.getChildByName ("Spline");
            // Only the point children are removed; the Spline element keeps its attributes,
            // segLinear included.
            spline->deleteAllChildElements();
            for (const auto& [x, y] : c.points)
            {
                auto* p = spline->createNewChildElement ("P");
                p->setAttribute ("x", x);
                p->setAttribute ("y", y);
            }
        };
        damage (*xml);
        // Each slot holds its own copy of the curve, so each is damaged too, and no good main
        // curve is left anywhere in the document.
        for (auto* slot : xml->getChildByName ("Compare")->getChildIterator())
            damage (*slot->getChildByName ("State")->getFirstChildElement());

        TessivalAudioProcessor target;
        // The target's main curve differs from the source's, so keeping it cannot be mistaken for
        // loading something.
        ASSERT_TRUE (target.setCurve (mainCurve, { { -90, -90 }, { -50, -55 }, { 0, -20 } }, {}, false));
        const auto mainBefore = target.getCurveNodes (mainCurve);
        load (target, chunkFromXml (*xml));

        EXPECT_EQ (target.getCurveNodes (mainCurve), mainBefore);
        EXPECT_EQ (target.getCurveNodes (sideCurve), kneeNodes);
        EXPECT_FLOAT_EQ (plainValue (target, "attack"), 3.0f);
    }
}

TEST (StateDocument, NonNumericCoordinatesReadAsZeroAndNonFiniteParameterValuesAreIgnored)
{
    TessivalAudioProcessor source;
    auto xml = xmlOf (chunkOf (source));

    auto edit = [] (juce::XmlElement& document) {
        auto* spline = document.getChildByName ("Spline");
        spline->getChildElement (1)->setAttribute ("x", "loud"); // (0, 0) stays the last node
        spline->getChildElement (0)->setAttribute ("y", "-80");
        for (auto* param : document.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "outGain")
                param->setAttribute ("value", "nan");
            else if (param->getStringAttribute ("id") == "scTrim")
                param->setAttribute ("value", "-inf");
    };
    edit (*xml);
    for (auto* slot : xml->getChildByName ("Compare")->getChildIterator())
        edit (*slot->getChildByName ("State")->getFirstChildElement());

    TessivalAudioProcessor target;
    // These values are set before the load, so a value the load skips shows as unchanged.
    setPlain (target, "outGain", 6.0f);
    setPlain (target, "scTrim", -12.0f);
    load (target, chunkFromXml (*xml));

    // With the default two-node curve, the non-numeric x reads as 0 and the y edit gives -80,
    // which still makes a valid curve that loads.
    EXPECT_EQ (target.getCurveNodes (mainCurve), (std::vector<CurveNode> { { -90, -80 }, { 0, 0 } }));
    // The NaN and -inf values are skipped, so the values set before the load remain.
    EXPECT_FLOAT_EQ (plainValue (target, "outGain"), 6.0f);
    EXPECT_FLOAT_EQ (plainValue (target, "scTrim"), -12.0f);
}

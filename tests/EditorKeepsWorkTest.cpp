// What the user types and answers in the editor, through the X server's own pointer and keyboard:
// text means what it says, and nothing answers a question the user cannot see.
#include <gtest/gtest.h>

#include "OnScreenEditor.h"
#include "RealPointer.h"

namespace tessival
{
namespace
{
using test::pumpUntil;

class EditorKeepsWorkTest : public test::OnScreenEditor
{
protected:
    void SetUp() override
    {
        OnScreenEditor::SetUp();
        openEditor();
        ASSERT_TRUE (pointer.isAvailable());
        waitUntilPlacedAndDrawing();
    }

    float plain (const char* id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Opens the field with a double-click and types over it, as a user would.
    void typeInto (const char* id, std::initializer_list<const char*> keys)
    {
        auto& field = editor->valueControl (id);
        pointer.doubleClick (field, field.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (pumpUntil ([&] { return field.isBeingEdited(); })) << id;
        for (const auto* key : keys)
            pointer.typeKey (key);
        pointer.typeKey ("Return");
        ASSERT_TRUE (pumpUntil ([&] { return ! field.isBeingEdited(); })) << id;
    }

    test::RealPointer pointer;
};

TEST_F (EditorKeepsWorkTest, TypedValuesMeanWhatTheySayAndTextThatIsNotANumberChangesNothing)
{
    const struct
    {
        const char* id;
        std::initializer_list<const char*> keys;
        float expected;
    } cases[] = {
        { "mix", { "4", "0" }, 40.0f },                 // the double-click left all of "100 %" selected
        { "mix", { "a", "b", "c" }, 40.0f },            // not a number: unchanged, not 0 %
        { "release", { "2", "space", "s" }, 2000.0f },  // seconds in a millisecond field
        { "lowCut", { "1", "period", "5", "k" }, 1000.0f }, // 1500 Hz, clamped to the top of the range
        { "lowCut", { "0", "period", "2", "k", "H", "z" }, 200.0f },
    };
    for (const auto& c : cases)
    {
        typeInto (c.id, c.keys);
        EXPECT_NEAR (plain (c.id), c.expected, 0.5f) << c.id;
    }
}
} // namespace
} // namespace tessival

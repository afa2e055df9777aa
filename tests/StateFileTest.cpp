// What the host tool accepts as a state file, judged on a real component
// state from the built bundle and on damaged copies of it.

#include "TestSupport.h"

#include "tools/host/StateFile.h"

namespace kestrum::test
{
namespace
{
    // One row of the table: an edit made in place to a fresh state, and a part of the refusal it
    // should cause.
    struct Damage
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> apply;
        const char* messagePart; // empty: still a valid state
    };

    // Copies the four bytes in the machine's own order, with no bounds check: offset + 4 must lie
    // within the state.
    void putFloat (juce::MemoryBlock& state, size_t offset, float value) { std::memcpy (state.begin() + offset, &value, 4); }
} // namespace

class StateFileCheck : public testing::TestWithParam<Damage> {};

TEST_P (StateFileCheck, JudgesTheDamage)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    auto state = host::componentState (*instance);
    // 53 bytes of record and 60 of trailer. The edits use fixed offsets into this layout, so
    // another size would make them damage the wrong bytes.
    ASSERT_EQ (state.getSize(), 113u);

    GetParam().apply (state);
    const auto result = host::checkComponentState (state);
    if (*GetParam().messagePart == 0)
    {
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }
    else
    {
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (GetParam().messagePart)) << result.getErrorMessage();
    }
}

// The trailer is eight zero bytes from 53, a tree from 61, the tree's size in eight bytes from 113
// - 23 = 90, and a 15-byte tag. Setting byte 90 to 0xff thus claims at least 255 bytes of tree,
// more than the whole state holds. Removing four bytes at 49 leaves a valid 49-byte record without
// bypasses, but removing three at 50 leaves 50 bytes, which is refused.
INSTANTIATE_TEST_SUITE_P (Table, StateFileCheck, testing::Values (
    Damage { "AsSaved", [] (juce::MemoryBlock&) {}, "" },
    Damage { "OlderRecord", [] (juce::MemoryBlock& s) { s.removeSection (49, 4); }, "" },
    Damage { "ExtremesOfTheRanges", [] (juce::MemoryBlock& s) { putFloat (s, 0, -15.0f); putFloat (s, 40, 22000.0f); }, "" },
    Damage { "TrailerClaimsTooMuch", [] (juce::MemoryBlock& s) { s[113 - 23] = static_cast<char> (0xff); }, "trailer claims" },
    Damage { "NoTrailer", [] (juce::MemoryBlock& s) { s.setSize (53); }, "no framework trailer" },
    Damage { "RecordCutShort", [] (juce::MemoryBlock& s) { s.removeSection (50, 3); }, "record of 50 bytes" },
    Damage { "NaNFloat", [] (juce::MemoryBlock& s) { putFloat (s, 4, std::numeric_limits<float>::quiet_NaN()); }, "lowbellfrequency" },
    Damage { "FloatOutOfRange", [] (juce::MemoryBlock& s) { putFloat (s, 44, 4.0f); }, "tiltgain of 4 is outside -3 to 3" },
    Damage { "SwitchByteTwo", [] (juce::MemoryBlock& s) { s[50] = 2; }, "switch byte 50" },
    Damage { "TrailerNotZeroLed", [] (juce::MemoryBlock& s) { s[53] = 1; }, "eight zero bytes" },
    Damage { "TrailerTreeDamaged", [] (juce::MemoryBlock& s) { s[62] = 'x'; }, "no framework data" }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace kestrum::test

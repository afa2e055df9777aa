/*
 * Pins the byte layout of the saved record and how GainProcessor loads whole, older, longer and
 * damaged ones. Most tests save one processor or edit a copy of the default record, load the bytes
 * into another processor and compare parameters. Floats sit at offsets 0 to 47, the gain stage
 * switch at 48 and the bypass switches at 49 to 52. A missing float or gain stage byte still sets
 * its parameter, while a missing bypass byte leaves its switch alone.
 */
#include "TestSupport.h"

#include <cstring>

namespace kestrum::test
{
namespace
{
    // A new instance's record: the twelve floats in record order, the gain
    // stage byte, then the four bypass bytes.
    const auto defaultRecord = bytes ({
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x42, 0x00, 0x00, 0x40, 0x40,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x1C, 0x45, 0x00, 0x00, 0x40, 0x40,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x6A, 0x46, 0x00, 0x00, 0x40, 0x40,
        0x00, 0x00, 0x20, 0x41, 0x00, 0xE0, 0xAB, 0x46, 0x00, 0x00, 0x00, 0x00,
        0x00,
        0x00, 0x00, 0x00, 0x00 });

    // Starts from an empty block because saving appends; the result is then the record alone.
    juce::MemoryBlock stateOf (GainProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    void load (GainProcessor& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    // Takes the record by value, so the shared defaultRecord stays as it is. The block does not
    // grow: bytes past its end are dropped.
    juce::MemoryBlock withFloat (juce::MemoryBlock record, size_t offset, float value)
    {
        record.copyFrom (&value, static_cast<int> (offset), sizeof (value)); // little-endian host
        return record;
    }

    // Every parameter as a plain value, for whole-instance comparisons.
    std::vector<float> valuesOf (GainProcessor& processor)
    {
        std::vector<float> values;
        // Follows the processor's parameter order, so two lists compare index by index. Each
        // parameter must be a RangedAudioParameter, since the cast is not checked.
        for (auto* parameter : processor.getParameters())
            values.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue()));
        return values;
    }
} // namespace

TEST (StateRecord, NewInstanceWritesTheDefaultRecordByteForByte)
{
    GainProcessor processor;
    EXPECT_EQ (stateOf (processor), defaultRecord);
}

TEST (StateRecord, AppendsToWhatTheBlockAlreadyHolds)
{
    GainProcessor processor;
    const auto prefix = bytes ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    auto block = prefix;
    processor.getStateInformation (block);

    // The 10 bytes already there plus a record of 53. Asserted first, as the comparisons below
    // read that far into the block.
    ASSERT_EQ (block.getSize(), 63u);
    EXPECT_EQ (std::memcmp (block.getData(), prefix.getData(), 10), 0);
    EXPECT_EQ (std::memcmp (block.begin() + 10, defaultRecord.getData(), defaultRecord.getSize()), 0);
}

TEST (StateRecord, RoundTripRestoresEveryParameterIncludingTheBypasses)
{
    GainProcessor original;
    const auto& p = original.parameters;
    *p.lowBellGain = -4.5f;
    *p.midBellFrequency = 1234.0f;
    *p.highBellBandwidth = 0.7f;
    *p.lowPassCutoff = 9000.0f;
    *p.tiltGain = -1.2f;
    *p.lowBellBypass = true;
    *p.toneBypass = true;
    *p.gainStageOn = true;

    GainProcessor restored;
    load (restored, stateOf (original));
    // Exact comparison is meant: a float must come back without any rounding, or saving a project
    // again would change it.
    EXPECT_EQ (valuesOf (restored), valuesOf (original));
    EXPECT_EQ (stateOf (restored), stateOf (original));
}

// A later version appends its fields after byte 53: this one loads such a
// record as it loads the first 53 bytes of it, whatever the new bytes hold.
TEST (StateRecord, ALongerRecordFromALaterVersionLoadsItsFirstFiftyThreeBytes)
{
    GainProcessor original;
    *original.parameters.midBellGain = 7.5f;
    *original.parameters.highPassCutoff = 120.0f;
    *original.parameters.highBellBypass = true;
    *original.parameters.gainStageOn = true;
    const auto record = stateOf (original);
    ASSERT_EQ (record.getSize(), 53u);

    // One byte, four and a thousand. The four would read as a NaN if taken for another
    // little-endian float, so a loader that used them would be exposed.
    for (const auto& extra : { std::vector<uint8_t> { 1 }, std::vector<uint8_t> { 0xff, 0x00, 0x80, 0x7f }, std::vector<uint8_t> (1000, 0xee) })
    {
        juce::MemoryBlock longer (record);
        longer.append (extra.data(), extra.size());
        GainProcessor restored;
        load (restored, longer);
        EXPECT_EQ (valuesOf (restored), valuesOf (original)) << extra.size() << " more bytes";
    }
}

TEST (StateRecord, LoadingTheRecordJustSavedNotifiesNobody)
{
    GainProcessor processor;
    *processor.parameters.highBellGain = 2.0f;
    *processor.parameters.midBellBypass = true;
    const auto state = stateOf (processor);

    // Listens only from here, so the assignments above are not counted.
    HostNotifications notifications (processor);
    load (processor, state);
    EXPECT_TRUE (notifications.changes.empty());
}

TEST (StateRecord, OldRecordsLeaveTheBypassesAsTheyAre)
{
    GainProcessor saved;
    *saved.parameters.gainStageOn = true;
    *saved.parameters.lowBellGain = 6.0f;
    auto oldRecord = stateOf (saved);
    // Keeps the twelve floats and the gain stage byte (48 + 1) and cuts off the four bypass bytes.
    oldRecord.setSize (49);

    // Two bypasses are on and the others off, so a load that cleared or set them all would show.
    GainProcessor processor;
    *processor.parameters.lowBellBypass = true;
    *processor.parameters.toneBypass = true;
    load (processor, oldRecord);

    EXPECT_TRUE (processor.parameters.gainStageOn->get());
    EXPECT_FLOAT_EQ (processor.parameters.lowBellGain->get(), 6.0f);
    EXPECT_TRUE (processor.parameters.lowBellBypass->get());
    EXPECT_TRUE (processor.parameters.toneBypass->get());
    EXPECT_FALSE (processor.parameters.midBellBypass->get());
}

TEST (StateRecord, APartialBypassTailAppliesOnlyTheBytesPresent)
{
    auto record = defaultRecord;
    // Room for the low and mid bypass bytes only, at 49 and 50. The three checks below cover a
    // switch turned on, one turned off and one left alone.
    record.setSize (51);
    record[49] = 1; // low band bypassed
    record[50] = 0; // mid band working

    GainProcessor processor;
    *processor.parameters.midBellBypass = true;
    *processor.parameters.highBellBypass = true;
    load (processor, record);

    EXPECT_TRUE (processor.parameters.lowBellBypass->get());
    EXPECT_FALSE (processor.parameters.midBellBypass->get());
    EXPECT_TRUE (processor.parameters.highBellBypass->get()); // no byte: unchanged
}

TEST (StateRecord, BypassBytesChangeASwitchOnlyWhenItDiffers)
{
    auto record = defaultRecord;
    record[52] = 7; // any non-zero byte means on

    GainProcessor processor;
    HostNotifications notifications (processor);
    load (processor, record);
    // Everything but byte 52 matches a new instance, so a second entry would mean an unchanged
    // parameter was announced.
    ASSERT_EQ (notifications.changes.size(), 1u);
    // The index is the parameter's place in the processor, not its byte offset in the record.
    EXPECT_EQ (notifications.changes[0].first, 15); // toneBypass
    EXPECT_TRUE (processor.parameters.toneBypass->get());
}

// Random blobs of every length up to well past the record: each load ends
// with every parameter at a finite value in its range.
TEST (StateRecord, AnyBlobLoadsToValuesInRange)
{
    // One processor takes all the blobs, so each loads over whatever the one before left behind.
    GainProcessor processor;
    // A fixed seed makes a failing trial repeatable.
    juce::Random random (2024);
    for (int trial = 0; trial < 300; ++trial)
    {
        // Lengths run from 0 to 159, so blobs can be empty, end inside a float or the switches, or
        // run past byte 53.
        juce::MemoryBlock blob (static_cast<size_t> (random.nextInt (160)));
        for (size_t i = 0; i < blob.getSize(); ++i)
            blob[i] = static_cast<char> (random.nextInt (256));
        load (processor, blob);
        for (auto* parameter : processor.getParameters())
        {
            // The normalised value, which is in range exactly when it lies from 0 to 1.
            const auto value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << trial;
        }
    }
}

struct DamagedRecord
{
    const char* name;
    juce::MemoryBlock record;
    // Expected plain values of lowbellgain, lowbellfrequency, lowbellbandwith,
    // midbellgain, highpasscutoff, lowpasscutoff, and the gain stage.
    float lowGain, lowFrequency, lowQ, midGain, highPass, lowPass;
    bool gainStageOn;
};

class DamagedState : public testing::TestWithParam<DamagedRecord> {};

// Whatever the host hands back, every parameter ends at a defined value in
// its range: missing or NaN floats count as 0, out-of-range ones clamp.
TEST_P (DamagedState, LoadsToDefinedValues)
{
    // Both switches start on: a gain stage that ends off was turned off by the load, and a mid
    // bypass still on was left alone.
    GainProcessor processor;
    *processor.parameters.gainStageOn = true;
    *processor.parameters.midBellBypass = true;
    load (processor, GetParam().record);

    const auto& p = processor.parameters;
    EXPECT_FLOAT_EQ (p.lowBellGain->get(), GetParam().lowGain);
    EXPECT_FLOAT_EQ (p.lowBellFrequency->get(), GetParam().lowFrequency);
    EXPECT_FLOAT_EQ (p.lowBellBandwidth->get(), GetParam().lowQ);
    EXPECT_FLOAT_EQ (p.midBellGain->get(), GetParam().midGain);
    EXPECT_FLOAT_EQ (p.highPassCutoff->get(), GetParam().highPass);
    EXPECT_FLOAT_EQ (p.lowPassCutoff->get(), GetParam().lowPass);
    EXPECT_EQ (p.gainStageOn->get(), GetParam().gainStageOn);
    // Such records end before the bypass bytes. The longer rows carry a mid bypass byte of 0,
    // which turns the switch off.
    if (GetParam().record.getSize() <= 49)
    {
        EXPECT_TRUE (p.midBellBypass->get());
    }

    // Covers the parameters the row gives no expected value for, such as the high band's.
    for (auto* parameter : processor.getParameters())
    {
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
    }
}

namespace
{
    // Shrinking keeps the leading bytes, so a size of 10 ends two bytes into the third float.
    juce::MemoryBlock truncated (size_t size)
    {
        auto record = defaultRecord;
        record.setSize (size);
        return record;
    }

    juce::MemoryBlock overLong()
    {
        // A gain of 2.5 instead of the default 0 shows that the front of the record is still read
        // when 100 bytes follow it.
        auto record = withFloat (defaultRecord, 0, 2.5f);
        for (int i = 0; i < 100; ++i)
            record.append ("\xff", 1);
        return record;
    }

    juce::MemoryBlock garbage()
    {
        // No bypass bytes, so this row also checks that the mid bypass stays on.
        juce::MemoryBlock record (49);
        juce::Random random (7);
        // Floats not overwritten below keep these random bytes and are only checked for range.
        for (size_t i = 0; i < record.getSize(); ++i)
            record[i] = static_cast<char> (random.nextInt (256));
        // Make the fields the test checks deterministic kinds of garbage.
        record = withFloat (record, 0, std::numeric_limits<float>::infinity());
        record = withFloat (record, 4, -std::numeric_limits<float>::infinity());
        // Counts as 0, which the bandwidth's range then lifts to 0.2.
        record = withFloat (record, 8, std::numeric_limits<float>::quiet_NaN());
        record = withFloat (record, 12, -1.0e38f);
        record = withFloat (record, 36, 1.0e-40f); // a denormal
        record = withFloat (record, 40, -0.0f);
        record[48] = 0x5a; // any non-zero byte turns the gain stage on
        return record;
    }
} // namespace

// Expected values follow from reading a missing float as 0 and then clamping. An empty record
// gives a low frequency of 30, a bandwidth of 0.2, a high pass of 10 and a low pass of 2000, each
// the bottom of its range, while gains stay at 0. With ten bytes the frequency of 85 survives but
// the bandwidth, cut in half, becomes 0.2 instead of 3. A first float of 40 stops at the top, 15.
INSTANTIATE_TEST_SUITE_P (Table, DamagedState, testing::Values (
    DamagedRecord { "Empty", {}, 0, 30, 0.2f, 0, 10, 2000, false },
    DamagedRecord { "TwelveBytesKeepTheLowBand", truncated (12), 0, 85, 3, 0, 10, 2000, false },
    DamagedRecord { "TenBytesLoseThePartialFloat", truncated (10), 0, 85, 0.2f, 0, 10, 2000, false },
    DamagedRecord { "FortyEightBytesLoseTheSwitch", truncated (48), 0, 85, 3, 0, 10, 22000, false },
    DamagedRecord { "OverLongIgnoresTheTail", overLong(), 2.5f, 85, 3, 0, 10, 22000, false },
    DamagedRecord { "NaNAndInfinitiesAndGarbage", garbage(), 15, 30, 0.2f, -15, 10, 2000, true },
    DamagedRecord { "FirstFloatForty", withFloat (defaultRecord, 0, 40.0f), 15, 85, 3, 0, 10, 22000, false }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace kestrum::test

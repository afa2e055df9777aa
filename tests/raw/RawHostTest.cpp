/*
 * Drives the plug-in's component, processor and controller through the VST3 calls a host makes,
 * with ordinary and with malformed input, and checks the answers, the output samples, the saved
 * bytes and the memory used. The state tests start from changedState(), deliver it through a
 * TestStream and compare what state() returns byte for byte, so a single moved value shows. Audio
 * goes through a Block whose data is handed to process(); parameter changes hang on that data as a
 * plain pointer and so must outlive the call. An Instance has to be set up and activated before
 * its output is judged, and memory baselines are read just before the step they measure.
 */
#include "RawVst3Host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <limits>
#include <thread>

namespace kestrum::raw
{
namespace
{
    // Compares unequal to everything, itself included, so a range check written as two comparisons
    // answers differently for it depending on how the comparisons are phrased.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // The default state with other values written into its record: gains,
    // frequencies and the tone section moved, the gain stage and the low
    // band's bypass on (the record: twelve floats, the gain-stage byte,
    // four bypass bytes; the framework's trailer follows).
    std::vector<uint8_t> changedState()
    {
        // Starting from a saved default keeps the framework's trailer intact; only bytes of the
        // record are overwritten, so the size stays that of a real state.
        Instance fresh;
        auto bytes = fresh.state();
        // Byte offsets, four to a float: 12 is the fourth value and 44 the twelfth and last. The
        // first one is the low band's gain, which later tests read back from offset 0.
        const std::pair<size_t, float> floats[] = { { 0, 6.0f }, { 4, 120.0f }, { 12, -3.0f }, { 36, 40.0f }, { 40, 5000.0f }, { 44, 1.5f } };
        for (const auto& [offset, value] : floats)
            std::memcpy (bytes.data() + offset, &value, sizeof (value));
        // The twelve floats fill bytes 0 to 47, so 48 is the gain-stage byte and 49 the first of
        // the four bypass bytes, the low band's. The mid band's follows at 50 and stays off here,
        // which the clamping test relies on.
        bytes[48] = 1;
        bytes[49] = 1;
        return bytes;
    }

    // The second channel runs seven samples ahead of the first (channel 1 at index 0 equals
    // channel 0 at index 7), so the channels carry different samples. The peak is 0.5.
    float sine (int32 channel, int32 index) { return 0.5f * std::sin (0.05f * static_cast<float> (index + 7 * channel)); }

    // Reads the status file word by word until the VmRSS key and takes the number after it, which
    // Linux gives in kilobytes. The answer is 0 when no such entry can be read. Only pages really
    // touched count, so memory that is reserved but never written does not show.
    long residentKilobytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string key;
        long value = 0;
        while (status >> key)
            if (key == "VmRSS:" && status >> value)
                return value;
        return 0;
    }

    // Hands the status back unchecked, because some callers expect a refusal and one ignores the
    // answer.
    tresult process (Instance& instance, Block& block) { return instance.processor->process (block.data); }

    // A stereo block of a sine through the instance: accepted, and every
    // output sample finite and inside the clamp.
    ::testing::AssertionResult processesASine (Instance& instance, int32 numSamples)
    {
        // The samples are written before the call, and the status is looked at before the output,
        // so a refused block is reported as refused and not as bad audio. A block may be longer
        // than the maximum the instance was set up with, and several tests send such blocks on
        // purpose.
        Block block (2, 2, numSamples);
        block.fill (sine);
        if (const auto result = process (instance, block); result != kResultOk)
            return ::testing::AssertionFailure() << "process() answered " << result;
        if (! block.outputIsFinite())
            return ::testing::AssertionFailure() << "an output sample is not finite or outside the clamp";
        return ::testing::AssertionSuccess();
    }
} // namespace

//==============================================================================
// Streams as hosts hand them over: every way of delivering the bytes loads
// the same state, every failure leaves the instance as it was.

struct StreamCase
{
    // Printed with a failed check, since all cases of a loop fail on the same line.
    const char* name;
    TestStream::Behaviour behaviour;
};

TEST (RawHostState, EveryWayOfDeliveringTheBytesLoadsTheWholeState)
{
    // One plain load sets the yardstick. Comparing with the state saved after it, and not with the
    // bytes sent, leaves room for the plug-in to write its trailer in its own way.
    const auto wanted = changedState();
    Instance reference;
    ASSERT_EQ (reference.loadState (wanted), kResultOk);
    const auto expected = reference.state();
    ASSERT_NE (expected, Instance().state()) << "the changed state must differ from the default";

    // Values left out of the braces keep the defaults of Behaviour. A reported size of 20 ends
    // inside the twelve floats, so trusting it would lose the rest of the record. Where the
    // failure sits at wanted.size(), every byte has been delivered before it, so the load must
    // still succeed.
    const StreamCase cases[] = {
        { "sized, whole", {} },
        { "sized, one byte a read", { true, -1, 1 } },
        { "sized, seven bytes a read", { true, -1, 7 } },
        { "unsized", { false } },
        { "unsized, five bytes a read", { false, -1, 5 } },
        { "size under-reported", { true, 20 } },
        { "size under-reported, three bytes a read", { true, 20, 3 } },
        { "size over-reported", { true, 200 } },
        { "size far too large to trust", { true, int64 (1) << 40 } },
        { "failure only past the end", { true, -1, 1 << 30, static_cast<int64> (wanted.size()) } },
        { "unsized, failure only past the end", { false, -1, 1 << 30, static_cast<int64> (wanted.size()) } },
        { "unsized in pieces, failure only past the end", { false, -1, 9, static_cast<int64> (wanted.size()) } },
    };
    for (const auto& c : cases)
    {
        // A new instance for each case, so that values loaded by an earlier case cannot make a
        // later one pass.
        Instance instance;
        EXPECT_EQ (instance.loadState (wanted, c.behaviour), kResultOk) << c.name;
        EXPECT_EQ (instance.state(), expected) << c.name;
    }
}

TEST (RawHostState, AStreamThatFailsIsReportedAndChangesNothing)
{
    const auto wanted = changedState();
    // Twenty bytes hold the first five floats, among them the changed values at offsets 0, 4 and
    // 12. A load that applied values while still reading would therefore show in the comparison
    // below. The case ten bytes short of the end stops inside the closing 15-byte mark, after the
    // whole record has arrived, and must be refused all the same.
    const StreamCase cases[] = {
        { "sized, fails after 20 bytes", { true, -1, 1 << 30, 20 } },
        { "sized, fails after 20 bytes, returning them", { true, -1, 1 << 30, 20, true } },
        { "sized in pieces, fails after 20 bytes", { true, -1, 6, 20, true } },
        { "unsized, fails after 20 bytes, returning them", { false, -1, 1 << 30, 20, true } },
        { "unsized, fails after 20 bytes", { false, -1, 1 << 30, 20 } },
        { "unsized in pieces, fails after 20 bytes", { false, -1, 5, 20 } },
        { "unsized, fails inside the trailer", { false, -1, 1 << 30, static_cast<int64> (wanted.size()) - 10 } },
        { "unsized, fails one byte short", { false, -1, 1 << 30, static_cast<int64> (wanted.size()) - 1 } },
        { "fails at once", { true, -1, 1 << 30, 0 } },
        { "unsized, fails at once", { false, -1, 1 << 30, 0 } },
        { "seek fails", { true, -1, 1 << 30, -1, false, true } },
    };
    for (const auto& c : cases)
    {
        Instance instance;
        // Taken from the same instance that receives the failing load, so the comparison covers
        // everything the state holds, the trailer included.
        const auto before = instance.state();
        EXPECT_NE (instance.loadState (wanted, c.behaviour), kResultOk) << c.name;
        EXPECT_EQ (instance.state(), before) << c.name;
    }

    // A stream without bytes is a failure whether or not it can tell its size; it must not be read
    // as a request for default values.
    for (const bool sizeable : { true, false })
    {
        Instance instance;
        const auto before = instance.state();
        EXPECT_NE (instance.loadState ({}, { sizeable }), kResultOk) << "an empty stream, sizeable " << sizeable;
        EXPECT_EQ (instance.state(), before);
    }
    Instance instance;
    EXPECT_EQ (instance.component->setState (nullptr), kInvalidArgument);
}

// A host stream that stores fewer bytes than it was given: the state goes on
// in further writes while the stream takes them, and a stream that stops
// taking them gets a failure, never a state reported saved and cut short.
TEST (RawHostState, SavingIntoAStreamThatStoresLessIsCompletedOrReported)
{
    Instance instance;
    ASSERT_EQ (instance.loadState (changedState()), kResultOk);
    const auto whole = instance.state();
    // Makes the sizes below meaningful: a state of more than 100 bytes needs at least two writes
    // of 60, and a stream that stores 60 bytes really cuts it short.
    ASSERT_GT (whole.size(), 100u);

    // With 60 bytes a write, the first write runs past the 53-byte record into the trailer; with 1
    // or 7 the record itself is split, with 7 also in the middle of a float.
    for (const int32 perWrite : { 1, 7, 60 })
    {
        TestStream::Behaviour shortWrites;
        shortWrites.mostPerWrite = perWrite;
        TestStream stream ({}, shortWrites);
        EXPECT_EQ (instance.component->getState (&stream), kResultOk) << perWrite << " bytes a write";
        EXPECT_EQ (stream.data(), whole) << perWrite << " bytes a write";
    }
    // From nothing stored to one byte missing. In the last case all but the final byte is
    // accepted, so success may only be reported once the last write is known to be complete.
    for (const int64 stored : { int64 (0), int64 (1), int64 (16), int64 (60), static_cast<int64> (whole.size()) - 1 })
    {
        TestStream::Behaviour full;
        full.storesAtMost = stored;
        TestStream stream ({}, full);
        EXPECT_NE (instance.component->getState (&stream), kResultOk) << stored << " bytes stored";
    }
}

// The framework's trailer ends every state: eight zero bytes, a value tree,
// the tree's size as a 64-bit number and "JUCEPrivateData". Trees crafted
// to claim more than they hold, or to nest without end, must load (the
// record is the plug-in's own) or be refused, in bounded memory.
namespace
{
    // Builds a value tree byte by byte, without the framework's own writer, so that it can claim
    // counts and sizes that its content does not bear out. A tree is its name, a property count,
    // the properties, a child count and the children; the callers have to keep that order.
    struct TreeWriter
    {
        std::vector<uint8_t> bytes;
        // Copies the terminating zero as well, which is what ends a name in the stream.
        void text (const char* s) { bytes.insert (bytes.end(), s, s + std::strlen (s) + 1); }
        void count (uint32_t n)
        {
            // Zero is a single length byte with no number bytes after it. Every other value takes
            // five bytes: the length 4, then the number with its low byte first, so count (1)
            // writes 4, 1, 0, 0, 0.
            if (n == 0)
                return bytes.push_back (0);
            bytes.push_back (4);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back (static_cast<uint8_t> (n >> shift));
        }
        void raw (std::initializer_list<uint8_t> b) { bytes.insert (bytes.end(), b); }
    };

    std::vector<uint8_t> withTrailerTree (std::vector<uint8_t> record, const std::vector<uint8_t>& tree)
    {
        // The parts are appended in the order the trailer is laid out. The size covers the tree
        // alone and comes after it, so that a reader can start from the closing mark and work back
        // to where the tree begins.
        record.insert (record.end(), 8, 0);
        record.insert (record.end(), tree.begin(), tree.end());
        const uint64_t size = tree.size();
        // Low byte first, independent of the machine: a tree of 800004 bytes gives 4, 53, 12 and
        // five zeros.
        for (int shift = 0; shift < 64; shift += 8)
            record.push_back (static_cast<uint8_t> (size >> shift));
        const char magic[] = "JUCEPrivateData";
        // Fifteen characters, leaving out the terminating zero that the array also holds; the mark
        // has to be the very last thing in the state.
        record.insert (record.end(), magic, magic + 15);
        return record;
    }

    // A "Bypass" property of the given encoded value, in the trailer's tree.
    std::vector<uint8_t> bypassTree (std::initializer_list<uint8_t> value, uint32_t claimedCount = 0)
    {
        TreeWriter t;
        t.text ("JUCEPrivateData");
        t.count (1);
        t.text ("Bypass");
        t.raw (value);
        // Zero means that the value given is already complete. Otherwise the claimed number
        // follows it as the element count, with no elements behind it.
        if (claimedCount != 0)
            t.count (claimedCount);
        // No children: this ends the tree.
        t.count (0);
        return t.bytes;
    }

    std::vector<uint8_t> nestedTrees (int depth)
    {
        TreeWriter t;
        // Each level has no properties and exactly one child, which the next turn writes. That
        // takes 8 bytes a level and 4 for the innermost tree, so a depth of 100000 makes 800004
        // bytes: a small input that would need as many nested calls from a reader without a depth
        // limit.
        for (int level = 0; level < depth; ++level)
        {
            t.text ("a");
            t.count (0);
            t.count (1);
        }
        // The innermost tree has no child, so the chain ends properly and its depth is the only
        // unusual thing about it.
        t.text ("a");
        t.count (0);
        t.count (0);
        return t.bytes;
    }

    std::vector<uint8_t> distinctNames (int names)
    {
        TreeWriter t;
        t.text ("JUCEPrivateData");
        t.count (static_cast<uint32_t> (names));
        for (int i = 0; i < names; ++i)
        {
            // No two names are alike, so a reader that keeps each name once in a shared pool saves
            // nothing and has to store them all.
            t.text (("n" + std::to_string (i)).c_str());
            t.raw ({ 1, 2 }); // true
        }
        t.count (0);
        return t.bytes;
    }
} // namespace

TEST (RawHostState, CraftedTrailerTreesLoadTheRecordInBoundedMemory)
{
    const auto changed = changedState();
    // The record alone, without the trailer: twelve floats of four bytes, the gain-stage byte and
    // four bypass bytes make 48 + 1 + 4 = 53. Each crafted tree is then attached to the same valid
    // record.
    const std::vector<uint8_t> record (changed.begin(), changed.begin() + 53);
    // The claims go far beyond the bytes present. The bytes 0xff, 0xff, 0xff, 0x7f, low byte
    // first, are 2147483647, so a reader that allocates what is claimed before checking what is
    // left would ask for 2 GB.
    const std::pair<const char*, std::vector<uint8_t>> trees[] = {
        { "an array claiming 2^31 - 1 elements", bypassTree ({ 1, 6, 7 }, 0x7fffffff) },
        { "an array claiming 50 000 000 elements", bypassTree ({ 1, 6, 7 }, 50000000) },
        { "a binary value claiming 2 GB", bypassTree ({ 4, 0xff, 0xff, 0xff, 0x7f, 8 }) },
        { "a string claiming 2 GB", bypassTree ({ 4, 0xff, 0xff, 0xff, 0x7f, 5 }) },
        { "arrays nested 100 000 deep", [] {
              // Eight bytes a level, 800000 in all, while every level claims a length of
              // 0x00100000 = 1048576, more than the whole tree holds.
              TreeWriter t;
              t.text ("JUCEPrivateData");
              t.count (1);
              t.text ("Bypass");
              for (int i = 0; i < 100000; ++i)
                  t.raw ({ 4, 0x00, 0x00, 0x10, 0x00, 7, 1, 1 });
              // Returned without a closing child count: the bytes simply stop inside the innermost
              // array.
              return t.bytes;
          }() },
        { "100 000 nested trees", nestedTrees (100000) },
        { "30 000 nested trees", nestedTrees (30000) },
        { "200 000 distinct property names", distinctNames (200000) },
    };

    Instance reference;
    ASSERT_EQ (reference.loadState (changed), kResultOk);
    const auto expected = reference.state();
    for (const auto& [name, tree] : trees)
    {
        const auto blob = withTrailerTree (record, tree);
        Instance instance;
        // Read after the instance exists, so that only the growth caused by the load is measured.
        const auto before = residentKilobytes();
        const auto result = instance.loadState (blob);
        // The allowance is 32 MB plus four times the input. For the 100000 nested trees the blob
        // is 800088 bytes, 781 whole kilobytes, which gives 32768 + 3124 = 35892 kilobytes.
        EXPECT_LT (residentKilobytes() - before, 32 * 1024 + 4 * static_cast<long> (blob.size() / 1024)) << name;
        EXPECT_EQ (result, kResultOk) << name;
        EXPECT_EQ (instance.state(), expected) << name << ": the record is applied, the host's bypass stays off";
    }

    // A real tree of nearly the depth limit still reads: the bypass in it
    // is applied.
    TreeWriter deepButFine;
    deepButFine.text ("JUCEPrivateData");
    deepButFine.count (1);
    deepButFine.text ("Bypass");
    deepButFine.raw ({ 1, 2 });
    // One child, the chain appended below. nestedTrees (60) makes 61 trees in a row, so together
    // with the root the tree is 62 levels deep.
    deepButFine.count (1);
    const auto nested = nestedTrees (60);
    deepButFine.bytes.insert (deepButFine.bytes.end(), nested.begin(), nested.end());
    Instance instance;
    ASSERT_EQ (instance.loadState (withTrailerTree (record, deepButFine.bytes)), kResultOk);
    const auto bypassId = instance.parameterIds.at ("Bypass");
    EXPECT_EQ (instance.controller->getParamNormalized (bypassId), 0.0) << "the controller learns it only from the host";
    // The record is the same as in the loop above, so a difference from the expected state can
    // only come from the trailer.
    EXPECT_NE (instance.state(), expected) << "the host's bypass was read from the tree";
}

//==============================================================================
// Parameter changes as process() receives them.

TEST (RawHostParameters, ValuesThatAreNotNumbersAreIgnoredAndOthersClamped)
{
    Instance instance;
    ASSERT_EQ (instance.activate (48000.0, 512), kResultOk);
    ASSERT_EQ (instance.loadState (changedState()), kResultOk);
    // Saved after activation and loading, so the comparisons in the loop see only what the
    // parameter changes did.
    const auto before = instance.state();

    for (const double bad : { nan, inf, -inf })
    {
        // Every parameter gets the bad value in the same block. The list is declared before the
        // block and lives until the end of the turn, as the block only points to it.
        ParameterChanges changes;
        for (const auto& [title, id] : instance.parameterIds)
            changes.add (id, { { 0, bad } });
        Block block (2, 2, 512);
        block.fill (sine);
        block.data.inputParameterChanges = &changes;
        ASSERT_EQ (process (instance, block), kResultOk);
        EXPECT_TRUE (block.outputIsFinite()) << bad;
        EXPECT_EQ (instance.state(), before) << "a change to " << bad << " moved a parameter";
    }

    // Outside 0 ... 1: a switch reads the clamped value (the gain stage is
    // on in the changed state, the mid band's bypass off).
    ParameterChanges changes;
    // Clamping turns -1 into 0, 2 into 1 and 7.5 into 1. The first two flip switches from where
    // changedState() left them, so a change that was ignored would fail too. The gain at 1 reads 1
    // * 30 - 15 = +15 dB.
    changes.add (instance.parameterIds.at ("-15 Gain stage"), { { 0, -1.0 } });
    changes.add (instance.parameterIds.at ("Mid Band Bypass"), { { 0, 2.0 } });
    changes.add (instance.parameterIds.at ("Low EQ Gain"), { { 0, 7.5 } });
    Block block (2, 2, 512);
    block.data.inputParameterChanges = &changes;
    ASSERT_EQ (process (instance, block), kResultOk);
    const auto after = instance.state();
    EXPECT_EQ (after[48], 0) << "gain stage";
    EXPECT_EQ (after[50], 1) << "mid band bypass";
    float lowGain = 0;
    std::memcpy (&lowGain, after.data(), sizeof (lowGain));
    EXPECT_EQ (lowGain, 15.0f);
}

TEST (RawHostParameters, OddOffsetsAndThousandsOfPointsLeaveTheLastValue)
{
    Instance instance;
    ASSERT_EQ (instance.activate (44100.0, 256), kResultOk);
    const auto id = instance.parameterIds.at ("Low EQ Gain");

    std::vector<std::pair<int32, double>> points;
    // Every third offset is zero or negative, down to -4998, and the others run up to 34993, far
    // past the block of 256. The offsets are therefore not in rising order either: 0, 7, 14, -3,
    // 28 and so on.
    for (int32 i = 0; i < 5000; ++i)
        points.emplace_back (i % 3 == 0 ? -i : i * 7, (i % 100) / 100.0);
    // Last in the queue and also at the highest offset, so it is the final value by either
    // reading; 0.75 * 30 - 15 = 7.5 dB.
    points.emplace_back (std::numeric_limits<int32>::max(), 0.75);
    ParameterChanges changes;
    changes.add (id, points);
    changes.add (0x7fffffff, { { 0, 0.5 } }); // no such parameter

    Block block (2, 2, 256);
    block.fill (sine);
    block.data.inputParameterChanges = &changes;
    ASSERT_EQ (process (instance, block), kResultOk);
    EXPECT_TRUE (block.outputIsFinite());
    float lowGain = 0;
    std::memcpy (&lowGain, instance.state().data(), sizeof (lowGain));
    EXPECT_FLOAT_EQ (lowGain, 7.5f); // 0.75 of -15 ... 15
}

TEST (RawHostParameters, TheControllerIgnoresValuesThatAreNotNumbers)
{
    Instance instance;
    std::vector<double> before;
    for (const auto& [title, id] : instance.parameterIds)
        before.push_back (instance.controller->getParamNormalized (id));

    for (const double bad : { nan, inf, -inf })
        for (const auto& [title, id] : instance.parameterIds)
            instance.controller->setParamNormalized (id, bad);

    // The map is not changed in between, so both walks visit the parameters in the same order and
    // the position alone pairs each value with its earlier one.
    size_t i = 0;
    for (const auto& [title, id] : instance.parameterIds)
    {
        const auto value = instance.controller->getParamNormalized (id);
        EXPECT_TRUE (std::isfinite (value)) << title;
        EXPECT_EQ (value, before[i++]) << title;
    }
}

namespace
{
    // A host's component handler, as a host that locks around its own call
    // into the controller sees the plug-in: each restart that says the
    // values changed is counted, and apart those that came back into the
    // host's call on its own thread, which such a host cannot take.
    class RecordingHandler final : public Vst::IComponentHandler
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                // The caller receives a reference of its own, which it gives back with release().
                // For an unknown interface the pointer is cleared instead, and no reference is
                // taken.
                addRef();
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        KESTRUM_RAW_REFCOUNT

        tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            // Only a call on the host's own thread during its call counts as inside, because only
            // that thread would take the host's lock a second time. A restart from another thread
            // at the same moment is allowed and goes to valueRestarts. The counters are atomic
            // because either kind of thread may raise them.
            if ((flags & Vst::kParamValuesChanged) != 0)
                ++(insideHostCall && std::this_thread::get_id() == hostThread ? restartsInside : valueRestarts);
            return kResultOk;
        }

        std::atomic<bool> insideHostCall { false };
        // Fixed when the handler is built, so it has to be created on the thread that later calls
        // syncController().
        const std::thread::id hostThread = std::this_thread::get_id();
        std::atomic<int> restartsInside { 0 }, valueRestarts { 0 };
    };

    // Hands the controller the component's state, as a host does after it
    // loads a preset into the component.
    void syncController (Instance& instance, RecordingHandler& handler)
    {
        // The state is saved before the flag goes up, so the flag covers setComponentState() alone
        // and nothing else the host does.
        TestStream stream (instance.state(), {});
        handler.insideHostCall = true;
        // The framework's controller answers kNotImplemented, as the SDK's
        // base class does, once it has taken the values.
        const auto result = instance.controller->setComponentState (&stream);
        EXPECT_TRUE (result == kResultOk || result == kNotImplemented) << result;
        handler.insideHostCall = false;
    }

    bool waitFor (const std::atomic<int>& count, int atLeast)
    {
        // Polls for at most 200 * 10 ms = 2 seconds and returns as soon as the count is reached. A
        // wait is needed because the notice comes after the host's call has returned, not during
        // it.
        for (int i = 0; i < 200 && count < atLeast; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return count >= atLeast;
    }
} // namespace

// A preset loaded by the host: the controller takes the component's values
// and tells the host they changed, but never from inside the host's own
// call on its thread (Ardour 7.3 holds a lock there that its
// restartComponent takes again, and hung), and only when some value did
// change.
TEST (RawHostController, TellsTheHostOfChangedValuesOnlyAfterItsOwnCall)
{
    Instance instance;
    RecordingHandler handler;
    ASSERT_EQ (instance.controller->setComponentHandler (&handler), kResultOk);
    ASSERT_EQ (instance.loadState (changedState()), kResultOk);
    syncController (instance, handler);
    EXPECT_EQ (handler.restartsInside, 0) << "a restart came back into setComponentState";
    EXPECT_TRUE (waitFor (handler.valueRestarts, 1)) << "the host never heard that the values changed";
    const auto lowGain = instance.parameterIds.at ("Low EQ Gain");
    // The low gain's normalised value over its 30 dB range, 21 / 30 = 0.7; the tolerance absorbs
    // the rounding of the stored float.
    EXPECT_NEAR (instance.controller->getParamNormalized (lowGain), (6.0 + 15.0) / 30.0, 1e-6) << "the controller does not hold +6 dB";

    // The same state again changes nothing, and the host hears nothing.
    const int before = handler.valueRestarts;
    syncController (instance, handler);
    // That nothing arrives cannot be polled for, so the test allows a late notice a fixed time to
    // show up before it compares the counts.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (handler.valueRestarts, before);
    EXPECT_EQ (handler.restartsInside, 0);
    // The controller has to let go of the handler while it still exists: the handler is the later
    // of the two locals and so is destroyed before the instance.
    instance.controller->setComponentHandler (nullptr);
}

//==============================================================================
// process() in the shapes hosts send.

struct BlockShape
{
    const char* name;
    int32 inputs, outputs, samples;
    // An index into the channel pointers, with -1 for none.
    int nullInput = -1, nullOutput = -1; // a channel without a buffer
    bool inPlace = false;
};

TEST (RawHostProcess, BlocksOfEveryShapeGiveFiniteOutput)
{
    constexpr int32 maximum = 512;
    const BlockShape shapes[] = {
        { "empty", 2, 2, 0 },
        { "one sample", 2, 2, 1 },
        { "one short of the maximum", 2, 2, maximum - 1 },
        { "the maximum", 2, 2, maximum },
        { "one past the maximum", 2, 2, maximum + 1 },
        { "several times the maximum", 2, 2, 3 * maximum + 5 },
        { "in place", 2, 2, maximum, -1, -1, true },
        { "in place, past the maximum", 2, 2, 2 * maximum + 3, -1, -1, true },
        { "a missing input channel", 2, 2, 100, 1 },
        { "a missing input channel, past the maximum", 2, 2, 4 * maximum, 0 },
        { "a missing output channel", 2, 2, 100, -1, 1 },
        { "a missing output channel, past the maximum", 2, 2, 4 * maximum, -1, 0 },
        { "mono into a stereo instance", 1, 1, 300 },
        { "three channels", 3, 3, 300 },
        { "three channels, past the maximum", 3, 3, 3 * maximum },
        { "stereo in, mono out", 2, 1, 300 },
    };
    // One instance takes all shapes in turn, so whatever a strange block leaves behind meets the
    // next one.
    Instance instance;
    ASSERT_EQ (instance.activate (48000.0, maximum), kResultOk);
    for (const auto& shape : shapes)
    {
        Block block (shape.inputs, shape.outputs, shape.samples);
        block.fill (sine);
        if (shape.inPlace)
            for (size_t ch = 0; ch < block.outputPointers.size(); ++ch)
                block.outputPointers[ch] = block.inputPointers[ch];
        if (shape.nullInput >= 0)
            block.inputPointers[static_cast<size_t> (shape.nullInput)] = nullptr;
        if (shape.nullOutput >= 0)
            block.outputPointers[static_cast<size_t> (shape.nullOutput)] = nullptr;

        // The status is checked even for the empty block, where the sample loop below has nothing
        // to look at.
        EXPECT_EQ (process (instance, block), kResultOk) << shape.name;
        for (size_t ch = 0; ch < block.outputPointers.size(); ++ch)
        {
            // Read through the pointers that process() was given, not the block's own output
            // buffers: in place the result lies in the input buffers, and a missing channel has
            // none and is skipped. The accepted range is not symmetric, from -0.9 to 1.0.
            const auto* out = block.outputPointers[ch];
            for (int32 i = 0; out != nullptr && i < shape.samples; ++i)
                ASSERT_TRUE (std::isfinite (out[i]) && out[i] <= 1.0f && out[i] >= -0.9f)
                    << shape.name << ", channel " << ch << ", sample " << i << ": " << out[i];
        }
    }
}

TEST (RawHostProcess, BusListsAndCountsThatDoNotMatchAreAnswered)
{
    Instance instance;
    ASSERT_EQ (instance.activate (48000.0, 256), kResultOk);

    // The lists are gone while the bus counts stay as the block set them, and 1000 samples also
    // exceed the maximum of 256, so this reaches the path for long blocks too.
    Block missingLists (2, 2, 1000);
    missingLists.data.inputs = nullptr;
    missingLists.data.outputs = nullptr;
    EXPECT_EQ (process (instance, missingLists), kResultOk);

    Block negative (2, 2, 64);
    negative.data.numSamples = -64;
    // Any refusal will do here, whereas the negative counts below must give kInvalidArgument.
    EXPECT_NE (process (instance, negative), kResultOk);

    // Negative counts describe no block: refused, with nothing touched.
    for (const bool onOutput : { true, false })
        for (const auto count : { -1, std::numeric_limits<int32>::min() })
        {
            const auto* side = onOutput ? "output" : "input";
            Block channels (2, 2, 64);
            (onOutput ? channels.output : channels.input).numChannels = count;
            EXPECT_EQ (process (instance, channels), kInvalidArgument) << side << " channels " << count;
            Block buses (2, 2, 64);
            (onOutput ? buses.data.numOutputs : buses.data.numInputs) = count;
            EXPECT_EQ (process (instance, buses), kInvalidArgument) << side << " buses " << count;
        }

    // The VST3 way to pass parameter changes without audio: no samples, no buses and no lists. It
    // is valid and must not be mistaken for the malformed blocks above.
    Block flush (2, 2, 0);
    flush.data.numInputs = flush.data.numOutputs = 0;
    flush.data.inputs = flush.data.outputs = nullptr;
    EXPECT_EQ (process (instance, flush), kResultOk);

    // After all the refusals the same instance still has to play a normal block.
    EXPECT_TRUE (processesASine (instance, 256));
}

//==============================================================================
// Setups, activation and processing as a careless host drives them.

TEST (RawHostSetup, SetupsThatCannotBeServedAreRefusedAndTheLastOneStays)
{
    Instance instance;
    ASSERT_EQ (instance.activate (48000.0, 512), kResultOk);
    // VST3 allows a new setup only while the component is inactive, and processing has to stop
    // before it is deactivated.
    instance.processor->setProcessing (false);
    instance.component->setActive (false);

    const std::pair<double, int32> refused[] = {
        { 48000.0, 0 }, { 48000.0, -1 }, { 48000.0, std::numeric_limits<int32>::min() },
        { nan, 512 }, { inf, 512 }, { -inf, 512 }, { 0.0, 512 }, { -48000.0, 512 }, { 1.0e300, 512 }, { 0.5, 512 },
    };
    for (const auto& [rate, maximum] : refused)
        EXPECT_EQ (instance.setup (rate, maximum), kResultFalse) << rate << " Hz, " << maximum;
    // VST3 defines only 0 and 1, for 32-bit and 64-bit samples.
    EXPECT_NE (instance.setup (48000.0, 512, 7), kResultOk) << "an unknown sample size";

    // Activated without a new setup, so it runs on the last accepted one, 48000 Hz and 512. The
    // 600 samples that follow exceed that maximum as well.
    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    instance.processor->setProcessing (true);
    EXPECT_TRUE (processesASine (instance, 600));
}

namespace
{
    // Small blocks and the large ones the allocator maps apart.
    size_t heapInUse()
    {
        const auto info = ::mallinfo2();
        return info.uordblks + info.hblkhd;
    }
} // namespace

// The faceplate is decoded when an editor first opens (several megabytes at
// twice the editor's size): an instance that only plays, saves and loads,
// as most instances in a project do, holds none of it.
TEST (RawHostMemory, AnInstanceWhoseEditorNeverOpensHoldsNoFaceplate)
{
    // Called before the first reading, so that whatever it allocates is not charged to the
    // instance.
    Module::get();
    {
        const auto before = heapInUse();
        // Volatile keeps the compiler from dropping an allocation that is never used. The probe of
        // 1 MB tells whether the allocator's figures move at all; without that, the limit below
        // would be met by figures that stand still.
        void* volatile probe = std::malloc (1 << 20);
        const bool reported = heapInUse() >= before + (1 << 20);
        std::free (probe);
        if (! reported)
            GTEST_SKIP() << "this allocator does not report its use (a sanitizer's)";
    }

    const auto before = heapInUse();
    {
        Instance instance;
        ASSERT_EQ (instance.activate (48000.0, 512), kResultOk);
        // One second of audio in a single block, almost 94 times the maximum of 512.
        EXPECT_TRUE (processesASine (instance, 48000));
        const auto saved = instance.state();
        EXPECT_EQ (instance.loadState (saved), kResultOk);
        // Measured while the instance is alive; the saved copy of its state is counted with it.
        const auto held = heapInUse() - before;
        RecordProperty ("instanceHeapBytes", std::to_string (held));
        // The limit is 2097152 bytes, well under the decoded faceplate and thus low enough to
        // notice one.
        EXPECT_LT (held, size_t { 1 } << 21) << "bytes an instance holds"; // the decoded faceplate alone is over 5 MB
    }
}

TEST (RawHostSetup, HugeMaximaAreServedInBoundedMemory)
{
    // Two channels of floats for the smallest of these maxima already take 16777216 * 4 * 2 bytes
    // = 128 MB, twice the limit below, so buffers of the announced size would fail once they are
    // written to.
    for (const int32 maximum : { 1 << 24, 1 << 28, std::numeric_limits<int32>::max() })
    {
        Instance instance;
        const auto before = residentKilobytes();
        ASSERT_EQ (instance.activate (96000.0, maximum), kResultOk) << maximum;
        EXPECT_LT (residentKilobytes() - before, 64 * 1024) << "kilobytes for a maximum of " << maximum;
        EXPECT_TRUE (processesASine (instance, 20000)) << maximum;
    }
}

TEST (RawHostSetup, ActivationAndProcessingTurnedOnAndOffInAnyOrder)
{
    Instance instance;
    ASSERT_EQ (instance.setup (44100.0, 128), kResultOk);
    instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    bool active = false;
    // A fixed seed gives the same 300 steps on every run, so a step number in a failure can be
    // reproduced.
    uint32_t random = 12345;
    for (int step = 0; step < 300; ++step)
    {
        random = random * 1664525u + 1013904223u;
        // The top two bits pick one of four actions, the fourth being none; in a generator of this
        // kind the low bits repeat soonest. The first step yields 87628868: action 0 with bit 8
        // clear, so the component is turned off and then sent 21393 % 700 = 393 samples.
        switch (random >> 30)
        {
            case 0:
                active = (random >> 8) & 1;
                instance.component->setActive (active);
                break;
            case 1: instance.processor->setProcessing ((random >> 8) & 1); break;
            // Maxima from 64 to 575, asked for even while the component is active; the answer is
            // not checked, as a refusal is allowed.
            case 2: instance.setup ((random >> 8) & 1 ? 44100.0 : 96000.0, 64 + static_cast<int32> ((random >> 10) % 512)); break;
            default: break;
        }
        Block block (2, 2, static_cast<int32> ((random >> 12) % 700));
        block.fill (sine);
        // The answer is ignored, because an inactive instance may refuse the block. Output is
        // judged only when the last request was to be active and there are samples.
        process (instance, block);
        ASSERT_TRUE (! active || block.data.numSamples == 0 || block.outputIsFinite()) << "step " << step;
    }
}

//==============================================================================
// Hosts that load projects on several threads.

// Each round starts with no instance alive, so the framework's start-up and
// shut-down race as well: threads create, load, run and destroy at once.
TEST (RawHostThreads, InstancesCreatedAtOnceOnSeveralThreads)
{
    constexpr int threads = 8, rounds = 6;
    // The instance used to make these bytes is gone when the call returns, so the first round too
    // begins with none alive.
    const auto wanted = changedState();
    std::atomic<int> failures { 0 };
    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<int> ready { 0 };
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&] {
                ++ready;
                // Spins without sleeping until all eight threads have arrived, so that their
                // instances are created as nearly together as possible. The counter belongs to the
                // round and starts again from zero.
                while (ready.load() < threads) {}
                // Destroyed when the thread's function ends, which is before join() returns, so no
                // instance survives into the next round.
                Instance instance;
                if (instance.loadState (wanted) != kResultOk || instance.activate (48000.0, 256) != kResultOk)
                    ++failures;
                // 700 samples against a maximum of 256. Failures are counted in an atomic and
                // checked once at the end, so a thread that fails its load still goes on to
                // process.
                if (! processesASine (instance, 700))
                    ++failures;
            });
        for (auto& worker : workers)
            worker.join();
    }
    EXPECT_EQ (failures.load(), 0);
}

} // namespace kestrum::raw

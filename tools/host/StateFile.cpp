/*
 * Decides whether a block of bytes is a stored component state by taking it apart from the back.
 * The closing text is matched first, then the tree size in front of it is read, and whatever the
 * trailer does not account for is taken to be the record. Each step relies on the bounds proved by
 * the one before, so the order of the tests matters. The first failure ends the check with one
 * message.
 */
#include "StateFile.h"

#include "processor/RecordLayout.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace kestrum::host
{
namespace
{
    constexpr char trailerMagic[] = "JUCEPrivateData";
    constexpr size_t magicSize = sizeof (trailerMagic) - 1;
    constexpr size_t sizeFieldSize = 8;
    constexpr size_t leadingZeros = 8;

    juce::Result checkRecord (const uint8_t* bytes, size_t numBytes)
    {
        using Kind = record::Problem::Kind;
        switch (const auto problem = record::check (bytes, numBytes); problem.kind)
        {
            case Kind::none:
                return juce::Result::ok();
            case Kind::size:
                return juce::Result::fail ("it holds a record of " + juce::String (problem.numBytes) + " bytes, not "
                                           + juce::String (record::size) + " or " + juce::String (record::legacySize));
            case Kind::floatOutsideRange:
                return juce::Result::fail ("its " + juce::String (problem.parameter->id) + " of " + juce::String (problem.value)
                                           + " is outside " + juce::String (problem.parameter->minimum) + " to "
                                           + juce::String (problem.parameter->maximum));
            case Kind::switchByte:
                return juce::Result::fail ("its switch byte " + juce::String (problem.byteIndex) + " is "
                                           + juce::String (problem.byte) + ", not 0 or 1");
        }
        return juce::Result::fail ("it is not a record");
    }
} // namespace

juce::Result checkComponentState (const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const uint8_t*> (state.getData());
    const auto size = state.getSize();
    const auto fail = [] (const juce::String& why) { return juce::Result::fail ("not a Corvane Kestrum state: " + why); };

    // The parts of the trailer whose size is fixed: 8 zeros, 8 size bytes and 15 characters of
    // text, 31 bytes in all. Testing the length first keeps the pointer arithmetic inside the
    // block, also when it is empty.
    constexpr size_t fixedTrailer = leadingZeros + sizeFieldSize + magicSize;
    if (size < fixedTrailer || std::memcmp (bytes + size - magicSize, trailerMagic, magicSize) != 0)
        return fail ("no framework trailer at its end");

    const auto treeSize = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (bytes + size - magicSize - sizeFieldSize));
    // Compared by subtraction, which cannot wrap after the length test above; adding to a huge
    // claimed size could.
    if (treeSize > size - fixedTrailer)
        return fail ("its trailer claims " + juce::String (treeSize) + " bytes in a file of " + juce::String (size));

    // With a 40-byte tree, a file of 124 bytes leaves 124 - 31 - 40 = 53 for the record.
    const auto recordSize = size - fixedTrailer - static_cast<size_t> (treeSize);
    const auto* zeros = bytes + recordSize;
    if (std::any_of (zeros, zeros + leadingZeros, [] (uint8_t b) { return b != 0; }))
        return fail ("its trailer does not start with eight zero bytes");

    const auto tree = juce::ValueTree::readFromData (zeros + leadingZeros, static_cast<size_t> (treeSize));
    // The tree's type name is the same text that closes the file. Data that does not parse gives
    // an invalid tree, which fails here too.
    if (! tree.hasType (trailerMagic))
        return fail ("its trailer holds no framework data");

    if (const auto record = checkRecord (bytes, recordSize); record.failed())
        return fail (record.getErrorMessage());
    return juce::Result::ok();
}

} // namespace kestrum::host

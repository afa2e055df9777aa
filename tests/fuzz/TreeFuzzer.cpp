// Component states whose framework trailer holds generated value trees: the
// input is not the state but a recipe for one, so the fuzzer reaches deep,
// wide and large trees, every property type, and counts and sizes that tell
// the truth or lie, which random bytes almost never spell. The state then
// goes to the built bundle as a host restores a project (see HostedState.h).
//
// Recipe: the first 53 bytes are the plug-in's record; then a program of
// byte codes, each taking its operands from the bytes that follow:
//   0 open a child tree        (1 byte: which type name)
//   1 close the current tree
//   2 a property               (1 byte: type; the value's own bytes)
//   3 repeat the next code     (2 bytes: how often, up to 65535)
//   4 nest one-child trees     (2 bytes: how deep)
//   5 a count that lies        (4 bytes: the count written instead)
// Trees left open are closed at the end. The trailer's size field is the
// tree's true size, unless the last recipe byte is 0xff.

#include "HostedState.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
class Recipe
{
public:
    Recipe (const uint8_t* d, size_t n) : data (d), size (n) {}
    bool done() const noexcept { return position >= size; }
    uint8_t byte() noexcept { return done() ? 0 : data[position++]; }
    uint32_t number (int bytes) noexcept
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t> (byte()) << (8 * i);
        return value;
    }

private:
    const uint8_t* data;
    size_t size, position = 0;
};

// Writes the framework's binary value-tree format by hand, so that any
// count or size can be made to lie.
class TreeWriter
{
public:
    juce::MemoryOutputStream out;
    uint32_t names = 0;

    void text (const std::string& s) { out.write (s.c_str(), s.size() + 1); }
    void count (uint32_t n)
    {
        if (lie)
        {
            n = *lie;
            lie.reset();
        }
        out.writeCompressedInt (static_cast<int> (n));
    }
    std::optional<uint32_t> lie;

    // A property value of the type the recipe picks: int, int64, true,
    // false, double, string, binary, array (of ints), or an unknown marker.
    void value (uint8_t type, Recipe& recipe)
    {
        const auto length = static_cast<int> (recipe.byte());
        switch (type % 9)
        {
            case 0: count (5); out.writeByte (1); out.writeInt (static_cast<int> (recipe.number (4))); break;
            case 1: count (9); out.writeByte (6); out.writeInt64 (static_cast<juce::int64> (recipe.number (4))); break;
            case 2: count (1); out.writeByte (2); break;
            case 3: count (1); out.writeByte (3); break;
            case 4: count (9); out.writeByte (4); out.writeDouble (static_cast<double> (recipe.number (4)) / 7.0); break;
            case 5: count (static_cast<uint32_t> (length + 2)); out.writeByte (5); for (int i = 0; i < length; ++i) out.writeByte ('a' + static_cast<char> (i % 26)); out.writeByte (0); break;
            case 6: count (static_cast<uint32_t> (length + 1)); out.writeByte (8); for (int i = 0; i < length; ++i) out.writeByte (static_cast<char> (recipe.byte())); break;
            case 7:
            {
                // An array of `length` ints, or of nested arrays when the
                // length is odd (one element each, `length` deep).
                if (length % 2 == 0)
                {
                    count (static_cast<uint32_t> (1 + 5 + 6 * length));
                    out.writeByte (7);
                    count (static_cast<uint32_t> (length));
                    for (int i = 0; i < length; ++i) { out.writeCompressedInt (5); out.writeByte (1); out.writeInt (i); }
                }
                else
                    for (int level = 0; level <= length; ++level)
                    {
                        count (static_cast<uint32_t> (7 + 8 * (length - level)));
                        out.writeByte (7);
                        count (level < length ? 1 : 0);
                    }
                break;
            }
            default: count (static_cast<uint32_t> (length + 1)); out.writeByte (static_cast<char> (9 + length)); for (int i = 0; i < length; ++i) out.writeByte (0); break;
        }
    }
};

const char* typeName (uint8_t which)
{
    static const char* names[] = { "JUCEPrivateData", "Bypass", "a", "PARAM", "tree" };
    return names[which % 5];
}

juce::MemoryBlock stateFrom (const uint8_t* data, size_t size)
{
    const size_t recordSize = std::min<size_t> (size, 53);
    Recipe recipe (data + recordSize, size - recordSize);

    // A tree is its type, its properties and its children; properties come
    // first in the format, so each open tree collects them until its first
    // child or its end.
    TreeWriter tree;
    struct Open { int properties = 0; bool childrenStarted = false; juce::MemoryOutputStream props; juce::MemoryOutputStream children; int numChildren = 0; };
    std::vector<std::unique_ptr<Open>> open;
    juce::MemoryOutputStream finished;

    auto closeTop = [&] {
        auto top = std::move (open.back());
        open.pop_back();
        auto& out = open.empty() ? finished : open.back()->children;
        out.writeCompressedInt (top->properties);
        out << top->props.getMemoryBlock();
        out.writeCompressedInt (top->numChildren);
        out << top->children.getMemoryBlock();
        if (! open.empty())
            ++open.back()->numChildren;
    };
    auto openTree = [&] (const char* type) {
        auto& out = open.empty() ? finished : open.back()->children;
        out.write (type, std::strlen (type) + 1);
        open.push_back (std::make_unique<Open>());
    };

    openTree ("JUCEPrivateData");
    uint32_t repeat = 1;
    while (! recipe.done() && finished.getDataSize() + (open.empty() ? 0 : open.back()->children.getDataSize()) < (2u << 20))
    {
        const auto code = recipe.byte() % 6;
        const auto times = std::exchange (repeat, 1);
        if (code == 3) { repeat = std::max<uint32_t> (1, recipe.number (2)); continue; }
        if (code == 5) { tree.lie = recipe.number (4); continue; }
        if (code == 4)
        {
            const auto depth = recipe.number (2);
            for (uint32_t level = 0; level < depth && open.size() < 100000; ++level)
                openTree ("a");
            continue;
        }
        const auto operand = recipe.byte();
        for (uint32_t i = 0; i < times; ++i)
        {
            if (code == 0)
                openTree (typeName (operand));
            else if (code == 1 && open.size() > 1)
                closeTop();
            else if (code == 2 && ! open.empty())
            {
                auto& top = *open.back();
                tree.out.reset();
                tree.text (operand % 2 == 0 ? "Bypass" : "n" + std::to_string (tree.names++));
                tree.value (operand / 2, recipe);
                top.props << tree.out.getMemoryBlock();
                ++top.properties;
            }
        }
    }
    while (! open.empty())
        closeTop();

    juce::MemoryOutputStream state;
    state.write (data, recordSize);
    state.writeInt64 (0);
    state << finished.getMemoryBlock();
    const bool lyingSize = size > 0 && data[size - 1] == 0xff;
    state.writeInt64 (lyingSize ? static_cast<juce::int64> (0x7fffffffffffffff) : static_cast<juce::int64> (finished.getDataSize()));
    state.write ("JUCEPrivateData", 15);
    return state.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kestrum::fuzz::restoreAndCheck (stateFrom (data, size));
    return 0;
}

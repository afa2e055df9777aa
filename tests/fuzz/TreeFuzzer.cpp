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
//   5 a count that lies        (4 bytes: the count written instead; 1 byte:
//                               the tree's property or child count, or the
//                               next value's size)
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

// The tree is built as nodes first and written in one pass at the end (the
// format puts each count before what it counts), so generating it takes
// time linear in its size however deep it nests.
struct Node
{
    const char* type;
    juce::MemoryOutputStream properties;
    int numProperties = 0;
    std::vector<size_t> children;
    std::optional<uint32_t> lyingPropertyCount, lyingChildCount;
};

juce::MemoryBlock stateFrom (const uint8_t* data, size_t size)
{
    const size_t recordSize = std::min<size_t> (size, 53);
    Recipe recipe (data + recordSize, size - recordSize);

    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<size_t> open; // the path from the root to the current tree
    size_t bytes = 0;
    auto openTree = [&] (const char* type) {
        nodes.push_back (std::make_unique<Node>());
        nodes.back()->type = type;
        if (! open.empty())
            nodes[open.back()]->children.push_back (nodes.size() - 1);
        open.push_back (nodes.size() - 1);
        bytes += std::strlen (type) + 3;
    };

    TreeWriter tree;
    openTree ("JUCEPrivateData");
    uint32_t repeat = 1;
    constexpr size_t maximumBytes = 2u << 20;
    while (! recipe.done() && bytes < maximumBytes)
    {
        const auto code = recipe.byte() % 6;
        const auto times = std::exchange (repeat, 1);
        if (code == 3)
            repeat = std::max<uint32_t> (1, recipe.number (2));
        else if (code == 5)
        {
            // A lie about the current tree's property count, its child
            // count, or the next value's size.
            const auto lie = recipe.number (4);
            switch (recipe.byte() % 3)
            {
                case 0: nodes[open.back()]->lyingPropertyCount = lie; break;
                case 1: nodes[open.back()]->lyingChildCount = lie; break;
                default: tree.lie = lie; break;
            }
        }
        else if (code == 4)
        {
            const auto depth = recipe.number (2);
            for (uint32_t level = 0; level < depth && bytes < maximumBytes; ++level)
                openTree ("a");
        }
        else
        {
            const auto operand = recipe.byte();
            for (uint32_t i = 0; i < times && bytes < maximumBytes; ++i)
            {
                if (code == 0)
                    openTree (typeName (operand));
                else if (code == 1 && open.size() > 1)
                    open.pop_back();
                else if (code == 2)
                {
                    auto& node = *nodes[open.back()];
                    tree.out.reset();
                    tree.text (operand % 2 == 0 ? "Bypass" : "n" + std::to_string (tree.names++));
                    tree.value (operand / 2, recipe);
                    node.properties << tree.out.getMemoryBlock();
                    ++node.numProperties;
                    bytes += tree.out.getDataSize();
                }
            }
        }
    }

    // Depth first, each tree before its children, as the format lays it out.
    juce::MemoryOutputStream written;
    std::vector<size_t> stack { 0 };
    while (! stack.empty())
    {
        const auto& node = *nodes[stack.back()];
        stack.pop_back();
        written.write (node.type, std::strlen (node.type) + 1);
        written.writeCompressedInt (static_cast<int> (node.lyingPropertyCount.value_or (static_cast<uint32_t> (node.numProperties))));
        written << node.properties.getMemoryBlock();
        written.writeCompressedInt (static_cast<int> (node.lyingChildCount.value_or (static_cast<uint32_t> (node.children.size()))));
        stack.insert (stack.end(), node.children.rbegin(), node.children.rend());
    }

    juce::MemoryOutputStream state;
    state.write (data, recordSize);
    state.writeInt64 (0);
    state << written.getMemoryBlock();
    const bool lyingSize = size > 0 && data[size - 1] == 0xff;
    state.writeInt64 (lyingSize ? static_cast<juce::int64> (0x7fffffffffffffff) : static_cast<juce::int64> (written.getDataSize()));
    state.write ("JUCEPrivateData", 15);
    return state.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kestrum::fuzz::restoreAndCheck (stateFrom (data, size));
    return 0;
}

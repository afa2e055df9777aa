// Runs a fuzz target over files instead of under libFuzzer: every file named,
// and every file in every folder named (the committed corpus). An input that
// breaks an invariant aborts with the reason, naming the file first.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char** argv)
{
    // The targets need no X server. A display the replay was started with
    // may be the private Xvfb of a test running in parallel, and go away
    // under it; a name that never resolves keeps the replay apart (as the
    // test programs do).
   #if JUCE_LINUX
    setenv ("DISPLAY", ":kestrum-fuzzers-have-no-display", 1);
   #endif

    int inputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File given (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        juce::Array<juce::File> files;
        if (given.isDirectory())
            files = given.findChildFiles (juce::File::findFiles, false);
        else
            files.add (given);
        files.sort();
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes))
            {
                std::cerr << "cannot read " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cerr << file.getFileName() << "\n";
            LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
            ++inputs;
        }
    }
    std::cout << inputs << " inputs replayed\n";
    return inputs > 0 ? 0 : 1;
}

#pragma once

#include <juce_core/juce_core.h>

namespace kestrum::host
{

// A progress line on stderr for long work ("rendering  42 %"), redrawn in
// place and cleared at the end. Shown only when stderr is a terminal, so
// logs and pipes see nothing but the one-line errors.
class ProgressLine
{
public:
    // `worthShowing`: whether the work is long enough to need one.
    ProgressLine (const juce::String& label, bool worthShowing);
    ~ProgressLine();

    void update (double fractionDone);

    // Clears the line (the destructor does too), before other output.
    void clear();

private:
    const juce::String label;
    const bool shown;
    int lastPercent = -1;
};

} // namespace kestrum::host

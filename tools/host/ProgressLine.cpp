/*
 * Draws a percentage over itself on stderr with carriage returns, and wipes it with spaces.
 */
#include "ProgressLine.h"

#include <cstdio>

#include <unistd.h>

namespace kestrum::host
{

ProgressLine::ProgressLine (const juce::String& what, bool worthShowing)
    : label (what), shown (worthShowing && ::isatty (STDERR_FILENO) == 1)
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::clear()
{
    // The text after the label, such as "  42 %", takes six columns, so eight spaces cover it. A
    // lastPercent of -1 means nothing is drawn.
    if (shown && lastPercent >= 0)
        std::fprintf (stderr, "\r%*s\r", label.length() + 8, "");
    lastPercent = -1;
}

void ProgressLine::update (double fractionDone)
{
    const auto percent = juce::jlimit (0, 100, static_cast<int> (fractionDone * 100.0));
    if (! shown || percent == lastPercent)
        return;
    lastPercent = percent;
    std::fprintf (stderr, "\r%s %3d %%", label.toRawUTF8(), percent);
    std::fflush (stderr);
}

} // namespace kestrum::host

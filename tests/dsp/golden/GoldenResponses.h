#pragma once

// Written by tests/dsp/golden/derive_goldens.py from the analogue prototypes
// and the saturator's closed-form step response; regenerate with
//     python3 tests/dsp/golden/derive_goldens.py > tests/dsp/golden/GoldenResponses.h

#include <array>

namespace kestrum::test::golden
{

// Eight times a 44.1 kHz host rate, where the chain runs the filters.
inline constexpr double rate = 352800;

enum class Filter { bell, highPass, lowPass, tilt };

struct Setting
{
    Filter filter;
    float frequency, gainDb, bandwidth; // as the host sends them
};

struct Root
{
    double re, im;
};

struct RootPair
{
    Setting setting;
    Root first, second;
};

// Poles by impulse invariance: the roots s of the prototype's denominator
// s^2 + s w0 / Qp + w0^2 (bell: Qp = bandwidth / 4 * sqrt(G); high- and
// low-pass: Qp = 0.77), mapped by z = exp(s / rate).
inline constexpr std::array<RootPair, 17> poles { {
    { { Filter::bell, 85.0f, 6.0f, 3.0f }, { 0.99928490351689925, 0.001333644874902001 }, { 0.99928490351689925, -0.001333644874902001 } },
    { { Filter::bell, 30.0f, 15.0f, 10.0f }, { 0.99995479812880228, 0.0005323568452709536 }, { 0.99995479812880228, -0.0005323568452709536 } },
    { { Filter::bell, 30.0f, -15.0f, 0.20000000298023224f }, { 0.99998872975613917, 0 }, { 0.97498958319589835, 0 } },
    { { Filter::bell, 300.0f, -15.0f, 1.0f }, { 0.99943049409323392, 0 }, { 0.9511249309163371, 0 } },
    { { Filter::bell, 2500.0f, -9.0f, 0.20000000298023224f }, { 0.99867364772791889, 0 }, { 0.22456181693281915, 0 } },
    { { Filter::bell, 1000.0f, 0.5f, 2.0f }, { 0.98283594786073591, 0.0041399273751072758 }, { 0.98283594786073591, -0.0041399273751072758 } },
    { { Filter::bell, 1000.0f, -0.5f, 2.0f }, { 0.98610313683445394, 0 }, { 0.97759018719352364, 0 } },
    { { Filter::bell, 10000.0f, -15.0f, 0.20000000298023224f }, { 0.99625027870516614, 0 }, { 0.00021543945316923171, 0 } },
    { { Filter::bell, 15000.0f, 15.0f, 10.0f }, { 0.94328601574556648, 0.25719737552399724 }, { 0.94328601574556648, -0.25719737552399724 } },
    { { Filter::bell, 22000.0f, 15.0f, 10.0f }, { 0.89469317813934002, 0.36819965774397873 }, { 0.89469317813934002, -0.36819965774397873 } },
    { { Filter::bell, 22000.0f, -15.0f, 0.20000000298023224f }, { 0.99176916824921191, 0 }, { 8.5766072687378918e-09, 0 } },
    { { Filter::highPass, 10.0f, 0.0f, 0.0f }, { 0.99988435152784183, 0.00013542351548488475 }, { 0.99988435152784183, -0.00013542351548488475 } },
    { { Filter::highPass, 120.0f, 0.0f, 0.0f }, { 0.99861189170584164, 0.0016230155140011312 }, { 0.99861189170584164, -0.0016230155140011312 } },
    { { Filter::highPass, 350.0f, 0.0f, 0.0f }, { 0.99594938079470241, 0.0047212051545771037 }, { 0.99594938079470241, -0.0047212051545771037 } },
    { { Filter::lowPass, 2000.0f, 0.0f, 0.0f }, { 0.9767777666027444, 0.026465268845396694 }, { 0.9767777666027444, -0.026465268845396694 } },
    { { Filter::lowPass, 9000.0f, 0.0f, 0.0f }, { 0.89446537323914421, 0.10957432947400179 }, { 0.89446537323914421, -0.10957432947400179 } },
    { { Filter::lowPass, 22000.0f, 0.0f, 0.0f }, { 0.74119912568935675, 0.22762909001418496 }, { 0.74119912568935675, -0.22762909001418496 } },
} };

// Zeros of the high-pass: the prototype's double zero at s = 0, mapped by
// z = exp(s / rate) to z = 1.
inline constexpr std::array<RootPair, 3> highPassZeros { {
    { { Filter::highPass, 10.0f, 0.0f, 0.0f }, { 1, 0 }, { 1, 0 } },
    { { Filter::highPass, 120.0f, 0.0f, 0.0f }, { 1, 0 }, { 1, 0 } },
    { { Filter::highPass, 350.0f, 0.0f, 0.0f }, { 1, 0 }, { 1, 0 } },
} };

struct Level
{
    Setting setting;
    double at; // Hz
    double db;
};

// The matching points: 20 log10 |H(j 2 pi f)| of the analogue prototype at
// DC and at the centre (bell) or the corner (high-pass, low-pass). The
// high-pass's DC is its zeros, above.
inline constexpr std::array<Level, 31> matchingPoints { {
    { { Filter::bell, 85.0f, 6.0f, 3.0f }, 0, 0 }, // DC
    { { Filter::bell, 85.0f, 6.0f, 3.0f }, 85, 6 }, // centre: the set gain
    { { Filter::bell, 30.0f, 15.0f, 10.0f }, 0, 0 }, // DC
    { { Filter::bell, 30.0f, 15.0f, 10.0f }, 30, 15 }, // centre: the set gain
    { { Filter::bell, 30.0f, -15.0f, 0.20000000298023224f }, 0, 0 }, // DC
    { { Filter::bell, 30.0f, -15.0f, 0.20000000298023224f }, 30, -14.999999999999998 }, // centre: the set gain
    { { Filter::bell, 300.0f, -15.0f, 1.0f }, 0, 0 }, // DC
    { { Filter::bell, 300.0f, -15.0f, 1.0f }, 300, -15 }, // centre: the set gain
    { { Filter::bell, 2500.0f, -9.0f, 0.20000000298023224f }, 0, 0 }, // DC
    { { Filter::bell, 2500.0f, -9.0f, 0.20000000298023224f }, 2500, -9 }, // centre: the set gain
    { { Filter::bell, 1000.0f, 0.5f, 2.0f }, 0, 0 }, // DC
    { { Filter::bell, 1000.0f, 0.5f, 2.0f }, 1000, 0.50000000000000178 }, // centre: the set gain
    { { Filter::bell, 1000.0f, -0.5f, 2.0f }, 0, 0 }, // DC
    { { Filter::bell, 1000.0f, -0.5f, 2.0f }, 1000, -0.49999999999999883 }, // centre: the set gain
    { { Filter::bell, 10000.0f, -15.0f, 0.20000000298023224f }, 0, 0 }, // DC
    { { Filter::bell, 10000.0f, -15.0f, 0.20000000298023224f }, 10000, -15 }, // centre: the set gain
    { { Filter::bell, 15000.0f, 15.0f, 10.0f }, 0, 0 }, // DC
    { { Filter::bell, 15000.0f, 15.0f, 10.0f }, 15000, 15 }, // centre: the set gain
    { { Filter::bell, 22000.0f, 15.0f, 10.0f }, 0, 0 }, // DC
    { { Filter::bell, 22000.0f, 15.0f, 10.0f }, 22000, 15 }, // centre: the set gain
    { { Filter::bell, 22000.0f, -15.0f, 0.20000000298023224f }, 0, 0 }, // DC
    { { Filter::bell, 22000.0f, -15.0f, 0.20000000298023224f }, 22000, -14.999999999999998 }, // centre: the set gain
    { { Filter::highPass, 10.0f, 0.0f, 0.0f }, 10, -2.2701854965503623 }, // corner: 20 log10 0.77
    { { Filter::highPass, 120.0f, 0.0f, 0.0f }, 120, -2.2701854965503636 }, // corner: 20 log10 0.77
    { { Filter::highPass, 350.0f, 0.0f, 0.0f }, 350, -2.2701854965503623 }, // corner: 20 log10 0.77
    { { Filter::lowPass, 2000.0f, 0.0f, 0.0f }, 0, 0 }, // DC
    { { Filter::lowPass, 2000.0f, 0.0f, 0.0f }, 2000, -2.2701854965503609 }, // corner: 20 log10 0.77
    { { Filter::lowPass, 9000.0f, 0.0f, 0.0f }, 0, 0 }, // DC
    { { Filter::lowPass, 9000.0f, 0.0f, 0.0f }, 9000, -2.2701854965503623 }, // corner: 20 log10 0.77
    { { Filter::lowPass, 22000.0f, 0.0f, 0.0f }, 0, 0 }, // DC
    { { Filter::lowPass, 22000.0f, 0.0f, 0.0f }, 22000, -2.2701854965503623 }, // corner: 20 log10 0.77
} };

// A 0 dB bell's prototype is H = 1: flat at every frequency, the centre
// and the Nyquist frequency among them.
inline constexpr std::array<Level, 23> transparentBells { {
    { { Filter::bell, 85.0f, 0.0f, 3.0f }, 0, 0 },
    { { Filter::bell, 85.0f, 0.0f, 3.0f }, 20, 0 },
    { { Filter::bell, 85.0f, 0.0f, 3.0f }, 85, 0 },
    { { Filter::bell, 85.0f, 0.0f, 3.0f }, 1000, 0 },
    { { Filter::bell, 85.0f, 0.0f, 3.0f }, 20000, 0 },
    { { Filter::bell, 85.0f, 0.0f, 3.0f }, 176400, 0 },
    { { Filter::bell, 30.0f, 0.0f, 10.0f }, 0, 0 },
    { { Filter::bell, 30.0f, 0.0f, 10.0f }, 20, 0 },
    { { Filter::bell, 30.0f, 0.0f, 10.0f }, 30, 0 },
    { { Filter::bell, 30.0f, 0.0f, 10.0f }, 1000, 0 },
    { { Filter::bell, 30.0f, 0.0f, 10.0f }, 20000, 0 },
    { { Filter::bell, 30.0f, 0.0f, 10.0f }, 176400, 0 },
    { { Filter::bell, 640.0f, 0.0f, 10.0f }, 0, 0 },
    { { Filter::bell, 640.0f, 0.0f, 10.0f }, 20, 0 },
    { { Filter::bell, 640.0f, 0.0f, 10.0f }, 640, 0 },
    { { Filter::bell, 640.0f, 0.0f, 10.0f }, 1000, 0 },
    { { Filter::bell, 640.0f, 0.0f, 10.0f }, 20000, 0 },
    { { Filter::bell, 640.0f, 0.0f, 10.0f }, 176400, 0 },
    { { Filter::bell, 1000.0f, 0.0f, 2.0f }, 0, 0 },
    { { Filter::bell, 1000.0f, 0.0f, 2.0f }, 20, 0 },
    { { Filter::bell, 1000.0f, 0.0f, 2.0f }, 1000, 0 },
    { { Filter::bell, 1000.0f, 0.0f, 2.0f }, 20000, 0 },
    { { Filter::bell, 1000.0f, 0.0f, 2.0f }, 176400, 0 },
} };

// The bell peaks (or dips) at its centre, as its prototype does: the slope
// of 20 log10 |H(j w)| over log2 w there, (20 ln 2 / ln 10) Re(s H'(s) / H(s))
// at s = j w0, in dB per octave.
inline constexpr std::array<Level, 11> centreSlopes { {
    { { Filter::bell, 85.0f, 6.0f, 3.0f }, 85, -6.9723443984942487e-16 },
    { { Filter::bell, 30.0f, 15.0f, 10.0f }, 30, -0 },
    { { Filter::bell, 30.0f, -15.0f, 0.20000000298023224f }, 30, 0 },
    { { Filter::bell, 300.0f, -15.0f, 1.0f }, 300, 1.2304137173813379e-15 },
    { { Filter::bell, 2500.0f, -9.0f, 0.20000000298023224f }, 2500, 0 },
    { { Filter::bell, 1000.0f, 0.5f, 2.0f }, 1000, -1.0253447644844482e-15 },
    { { Filter::bell, 1000.0f, -0.5f, 2.0f }, 1000, 0 },
    { { Filter::bell, 10000.0f, -15.0f, 0.20000000298023224f }, 10000, 0 },
    { { Filter::bell, 15000.0f, 15.0f, 10.0f }, 15000, -0 },
    { { Filter::bell, 22000.0f, 15.0f, 10.0f }, 22000, -0 },
    { { Filter::bell, 22000.0f, -15.0f, 0.20000000298023224f }, 22000, -7.0492452558305814e-16 },
} };

enum class Shelf { low, high };

struct ShelfLevel
{
    float tiltDb; // as the host sends it
    Shelf shelf;
    double at; // Hz
    double db;
};

// The tilt's two sections, each a cookbook shelf inverted: the shelf gains
// from the tilt (the raised shelf 12 (1 - c), the lowered one 8 (1 - c),
// c = 10^(-|t| / 20)), then the analogue shelf (corner 650 or 844 Hz, Q
// 0.71) at the frequency the bilinear map warps f to, negated. At DC the
// low section stands at minus the low shelf's gain and at the Nyquist
// frequency at 0 dB; the high section the other way round; each at half
// its level at its corner.
inline constexpr std::array<ShelfLevel, 70> shelfLevels { {
    { 3.0f, Shelf::low, 0, -3.5046505873903433 },
    { 3.0f, Shelf::low, 100, -3.503313163788722 },
    { 3.0f, Shelf::low, 650, -1.7523252936951719 },
    { 3.0f, Shelf::low, 1000, -0.53223335953354622 },
    { 3.0f, Shelf::low, 5000, -0.000541291154460057 },
    { 3.0f, Shelf::low, 20000, 2.5824987288205608e-05 },
    { 3.0f, Shelf::low, 176400, -0 },
    { 3.0f, Shelf::high, 0, -0 },
    { 3.0f, Shelf::high, 100, 0.00019843048068449469 },
    { 3.0f, Shelf::high, 844, 1.1682168624634477 },
    { 3.0f, Shelf::high, 1000, 1.5508434592685441 },
    { 3.0f, Shelf::high, 5000, 2.3350617039375035 },
    { 3.0f, Shelf::high, 20000, 2.3364597675362835 },
    { 3.0f, Shelf::high, 176400, 2.3364337249268976 },
    { -3.0f, Shelf::low, 0, 2.3364337249268976 },
    { -3.0f, Shelf::low, 100, 2.3355603492041483 },
    { -3.0f, Shelf::low, 650, 1.1682168624634477 },
    { -3.0f, Shelf::low, 1000, 0.35164972628257268 },
    { -3.0f, Shelf::low, 5000, 0.00035192522298968629 },
    { -3.0f, Shelf::low, 20000, -1.7180488939080431e-05 },
    { -3.0f, Shelf::low, 176400, -0 },
    { -3.0f, Shelf::high, 0, -0 },
    { -3.0f, Shelf::high, 100, -0.00030666522033218849 },
    { -3.0f, Shelf::high, 844, -1.7523252936951719 },
    { -3.0f, Shelf::high, 1000, -2.3224140566550808 },
    { -3.0f, Shelf::high, 5000, -3.5025524172692752 },
    { -3.0f, Shelf::high, 20000, -3.5046896766727595 },
    { -3.0f, Shelf::high, 176400, -3.5046505873903433 },
    { 1.25f, Shelf::low, 0, -1.608428119679215 },
    { 1.25f, Shelf::low, 100, -1.6078321264726825 },
    { 1.25f, Shelf::low, 650, -0.80421405983960548 },
    { 1.25f, Shelf::low, 1000, -0.24115734534647523 },
    { 1.25f, Shelf::low, 5000, -0.000239698675479457 },
    { 1.25f, Shelf::low, 20000, 1.1816732722412607e-05 },
    { 1.25f, Shelf::low, 176400, -0 },
    { 1.25f, Shelf::high, 0, -0 },
    { 1.25f, Shelf::high, 100, 8.9339575379765581e-05 },
    { 1.25f, Shelf::high, 844, 0.53614270655973839 },
    { 1.25f, Shelf::high, 1000, 0.71249916500090382 },
    { 1.25f, Shelf::high, 5000, 1.0716634320005836 },
    { 1.25f, Shelf::high, 20000, 1.0722973600777643 },
    { 1.25f, Shelf::high, 176400, 1.0722854131194768 },
    { -0.5f, Shelf::low, 0, 0.44751298971261255 },
    { -0.5f, Shelf::low, 100, 0.44734837570880559 },
    { -0.5f, Shelf::low, 650, 0.22375649485630641 },
    { -0.5f, Shelf::low, 1000, 0.066883518995228181 },
    { -0.5f, Shelf::low, 5000, 6.6099201991464237e-05 },
    { -0.5f, Shelf::low, 20000, -3.2853337910596425e-06 },
    { -0.5f, Shelf::low, 176400, -0 },
    { -0.5f, Shelf::high, 0, -0 },
    { -0.5f, Shelf::high, 100, -5.5753238380648432e-05 },
    { -0.5f, Shelf::high, 844, -0.33563474228445883 },
    { -0.5f, Shelf::high, 1000, -0.44611393784253683 },
    { -0.5f, Shelf::high, 5000, -0.67088089245969529 },
    { -0.5f, Shelf::high, 20000, -0.67127696305253459 },
    { -0.5f, Shelf::high, 176400, -0.671269484568918 },
    { 0.0f, Shelf::low, 0, -0 },
    { 0.0f, Shelf::low, 100, -0 },
    { 0.0f, Shelf::low, 650, -0 },
    { 0.0f, Shelf::low, 1000, -0 },
    { 0.0f, Shelf::low, 5000, -0 },
    { 0.0f, Shelf::low, 20000, -0 },
    { 0.0f, Shelf::low, 176400, -0 },
    { 0.0f, Shelf::high, 0, -0 },
    { 0.0f, Shelf::high, 100, -0 },
    { 0.0f, Shelf::high, 844, -0 },
    { 0.0f, Shelf::high, 1000, -0 },
    { 0.0f, Shelf::high, 5000, -0 },
    { 0.0f, Shelf::high, 20000, -0 },
    { 0.0f, Shelf::high, 176400, -0 },
} };

struct StepSample
{
    bool fadingIn; // restarted at the rate, or with the fade-in done
    double amplitude;
    int sample;
    double value;
};

// A new saturator (drive 1.0) fed a step from silence, from the recursions
// solved in closed form: drive 0.277 + 0.723 * 0.8^(n + 1), envelope
// |x| / 4 * 0.5^n, the curve on those, times n / 35280 while fading in.
inline constexpr std::array<StepSample, 32> saturatorSteps { {
    { false, 0.5, 0, 1.4604175665946728 },
    { false, 0.5, 1, 1.2572301503494747 },
    { false, 0.5, 2, 1.0846615044137762 },
    { false, 0.5, 3, 0.95392355331330159 },
    { false, 0.5, 5, 0.77245839601240129 },
    { false, 0.5, 10, 0.56053477459224277 },
    { false, 0.5, 40, 0.45797831825998381 },
    { false, 0.5, 200, 0.45785123966942154 },
    { false, -1.0, 0, -2.5710012674271234 },
    { false, -1.0, 1, -2.1765940628536611 },
    { false, -1.0, 2, -1.8628939739483239 },
    { false, -1.0, 3, -1.6319678382094733 },
    { false, -1.0, 5, -1.3177031003776123 },
    { false, -1.0, 10, -0.95530608027662978 },
    { false, -1.0, 40, -0.78049826069661377 },
    { false, -1.0, 200, -0.78028169014084525 },
    { true, 0.5, 0, 0 },
    { true, 0.5, 1, 3.563577523666312e-05 },
    { true, 0.5, 2, 6.1488747415746947e-05 },
    { true, 0.5, 3, 8.1115948410995028e-05 },
    { true, 0.5, 5, 0.00010947539626026095 },
    { true, 0.5, 10, 0.0001588817388300008 },
    { true, 0.5, 40, 0.00051924979394555985 },
    { true, 0.5, 200, 0.0025955285695545439 },
    { true, -1.0, 0, -0 },
    { true, -1.0, 1, -6.1694843051407624e-05 },
    { true, -1.0, 2, -0.00010560623435081202 },
    { true, -1.0, 3, -0.0001387727753579484 },
    { true, -1.0, 5, -0.00018674930560907204 },
    { true, -1.0, 10, -0.00027077836742534856 },
    { true, -1.0, 40, -0.00088491866292133084 },
    { true, -1.0, 200, -0.0044233655903676032 },
} };

} // namespace kestrum::test::golden

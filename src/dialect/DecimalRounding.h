#pragma once

namespace dal {

// Rounds a number to a count of decimals as the dialect rounds a decimal: halves away
// from zero. A number written with decimals is held as the nearest double (1.005 as
// 1.00499999999999989...), so a value that lies within that noise of a half is taken at
// 15 significant digits, as it was written, and rounds as its decimals say (1.01).
class DecimalRounding
{
public:
    static double round(double value, int decimals);
};

} // namespace dal

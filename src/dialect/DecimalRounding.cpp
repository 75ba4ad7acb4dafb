#include "dialect/DecimalRounding.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace dal {

namespace {

// Beyond this a double has no digits after the point to be written with.
constexpr double exactIntegers = 1e15;
// A few units in the last place of the scaled value.
constexpr double noise = 1e-13;

// Exact for the counts of decimals the dialect's types have, and quicker than std::pow.
double powerOfTen(int exponent)
{
    static constexpr std::array<double, 23> exact = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return exponent >= 0 && exponent < int(exact.size()) ? exact[std::size_t(exponent)] : std::pow(10.0, exponent);
}

bool nearAHalf(double scaled)
{
    const double magnitude = std::fabs(scaled);
    return magnitude < exactIntegers
           && std::fabs(magnitude - std::trunc(magnitude) - 0.5) <= noise * std::max(1.0, magnitude);
}

} // namespace

double DecimalRounding::round(double value, int decimals)
{
    const double scale = powerOfTen(decimals);
    double scaled = value * scale;
    if (nearAHalf(scaled))
        scaled = std::strtod(QByteArray::number(scaled, 'g', 15).constData(), nullptr);
    return std::round(scaled) / scale;
}

} // namespace dal

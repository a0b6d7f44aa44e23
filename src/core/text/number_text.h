#pragma once

#include <QString>

namespace Tillbook {

// The number texts the whole program shares.

// Shortest text that reads back as the same double, with at least one decimal: "2.0", "0.5",
// "12.25". From 1e21 up and below 1e-6 in magnitude the exponent form is used ("1e+21",
// "1.5e-7"). "NaN", "Infinity" and "-Infinity" for the special values; zero is "0.0".
QString shortestDecimal(double value);

// Exactly two decimals of the exact binary value, half-way cases rounded away from zero:
// 0.125 gives "0.13" (printf would round that tie to even), 2.675 gives "2.67" because the
// double is just below 2.675. From 1e21 up the shortest form is used instead; NaN is "NaN".
QString twoDecimals(double value);

// Removes the trailing zeros of a decimal fraction, and the point when nothing is left after
// it: "7.00" gives "7", "12.50" gives "12.5", "100.0" gives "100". Texts without a point and
// exponent forms ("1e+30") are returned unchanged: their zeros are significant.
QString formatNumberString(const QString &numberText);

} // namespace Tillbook

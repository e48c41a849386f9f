// Arithmetic the program does without the maths library, which it does not
// load (one library less to map and bind at start-up).
#pragma once

namespace qm {

// x rounded to the nearest integer, halves away from zero, as std::lround.
inline long RoundToLong(double x) {
    if (x < 0) return -RoundToLong(-x);
    long whole = long(x);
    return x - double(whole) >= 0.5 ? whole + 1 : whole;
}

// sin x, by its series after bringing x into [-pi, pi]; as exact as double allows.
inline double Sine(double x) {
    constexpr double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;
    x -= kTwoPi * double(long(x / kTwoPi));
    if (x > kPi) x -= kTwoPi;
    if (x < -kPi) x += kTwoPi;
    double term = x, sum = x;
    for (int n = 1; n < 14; ++n) {
        term *= -x * x / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

inline double Cosine(double x) { return Sine(x + 3.14159265358979323846 / 2); }

}  // namespace qm

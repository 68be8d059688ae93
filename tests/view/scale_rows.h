// SPDX-License-Identifier: MIT
// The screen scales the tests draw at, each as an exact fraction, and the
// logical-to-device rule worked out from the fraction in integers, apart from
// the layer's own long double arithmetic.
#pragma once

#include <cstdint>
#include <ostream>

namespace velmora_test {

struct ScaleRow {
    std::int64_t num;
    std::int64_t den;

    double Value() const { return double(num) / double(den); }
    // round(s * x), halves up: floor((2 num x + den) / (2 den)).
    std::int64_t Device(std::int64_t x) const {
        const std::int64_t a = 2 * num * x + den;
        const std::int64_t b = 2 * den;
        return a / b - ((a % b != 0 && a < 0) ? 1 : 0);
    }
    // The pen of a 1-pixel line: max(1, round(s)).
    int Pen() const {
        const std::int64_t w = (2 * num + den) / (2 * den);
        return w < 1 ? 1 : int(w);
    }
    friend void PrintTo(const ScaleRow& r, std::ostream* os) {
        *os << "scale " << r.num << "/" << r.den;
    }
};

// Every scale a screen commonly has, and two it might.
inline constexpr ScaleRow kScales[] = {{1, 1}, {5, 4}, {3, 2}, {7, 4}, {2, 1},
                                       {5, 2}, {3, 1}, {9, 8}, {15, 4}};
// The ones the real dialog is run at.
inline constexpr ScaleRow kDialogScales[] = {{1, 1}, {5, 4}, {3, 2}, {7, 4}, {2, 1}, {3, 1}};

} // namespace velmora_test

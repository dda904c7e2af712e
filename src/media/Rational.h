#pragma once

namespace plindo {

// A ratio of two integers as media files keep time bases and frame rates: `num` / `den`.
struct Rational {
    int num = 0;
    int den = 1;

    double value() const { return den != 0 ? double(num) / den : 0.0; }
};

} // namespace plindo

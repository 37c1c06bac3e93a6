// numerics/errorbound.h: how far the rounding of the stored entries of A and f can move the
// answer x of A x = f: the componentwise forward error bound u |M| (|A| |x| + |f|), M the inverse
// (or generalised inverse) that gave x. M is known only through products with it and its
// transpose (solves with factors already made), so the largest element of |M| g is estimated by
// the 1-norm estimator of Hager and Higham: a few products, no new factorisation, and no |M|.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace numerics {

// A matrix M of `rows` x `columns` given by its products: out := M in (in of `columns`, out of
// `rows`) and out := M^T in. A product returns false when it failed (its result is not finite).
struct MatrixProducts {
    std::size_t rows = 0, columns = 0;
    std::function<bool(std::span<const double> in, std::span<double> out)> apply, applytransposed;
};

struct AbsoluteProductEstimate {
    bool ok = false;   // false: a product failed
    // The estimate of the largest element of |M| g: a lower bound, usually within a factor of 3
    // and exact for the element `at` it names.
    double largest = 0;
    std::size_t at = 0;
    // |M (g o s)| for the signs s that move element `at` most: per element a lower bound of
    // (|M| g)(i), how far the same perturbation moves each element with it.
    std::vector<double> moves;
};

// Estimates |M| g for g >= 0 (of M's columns) with at most `iterations` rounds of two products
// each, plus one product for Higham's alternative test vector.
AbsoluteProductEstimate estimate_absolute_product(const MatrixProducts& m, std::span<const double> g,
                                                  int iterations = 5);

}  // namespace numerics

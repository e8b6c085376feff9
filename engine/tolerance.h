#pragma once
// Comparisons with a relative tolerance of one double epsilon, used wherever
// positions, levels and gains are compared.
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine {

// a exceeds b by more than one epsilon of the larger magnitude.
inline bool IsGreater(double a, double b) {
  return a - b > DBL_EPSILON * std::max(std::fabs(a), std::fabs(b));
}
inline bool IsLess(double a, double b) { return IsGreater(b, a); }
inline bool IsNearlyEqual(double a, double b) {
  return std::fabs(a - b) <= DBL_EPSILON * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace engine

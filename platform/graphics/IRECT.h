#pragma once
// A rectangle in the editor's pixel coordinates, y growing downward. It holds
// the points (x, y) with L <= x < R and T <= y < B.

#include <algorithm>

struct IRECT {
  int L = 0;  // left edge, inside
  int T = 0;  // top edge, inside
  int R = 0;  // right edge, outside
  int B = 0;  // bottom edge, outside

  constexpr IRECT() = default;
  constexpr IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

  constexpr int W() const { return R - L; }
  constexpr int H() const { return B - T; }
  constexpr bool Empty() const { return R <= L || B <= T; }
  constexpr bool Contains(int x, int y) const { return L <= x && x < R && T <= y && y < B; }
  constexpr bool Contains(const IRECT& r) const {
    return r.Empty() || (L <= r.L && r.R <= R && T <= r.T && r.B <= B);
  }
  constexpr bool Intersects(const IRECT& r) const {
    return !Empty() && !r.Empty() && L < r.R && r.L < R && T < r.B && r.T < B;
  }
  // The common part; empty (all zero) when there is none.
  constexpr IRECT Intersect(const IRECT& r) const {
    if (!Intersects(r)) return IRECT();
    return IRECT(std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B));
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  constexpr IRECT Union(const IRECT& r) const {
    if (Empty()) return r;
    if (r.Empty()) return *this;
    return IRECT(std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B));
  }
  constexpr bool operator==(const IRECT&) const = default;
};

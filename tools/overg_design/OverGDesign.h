#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>

#include <boost/multiprecision/cpp_bin_float.hpp>

#include "dsp/OverGSets.h"

// Design of the oversampling low-pass coefficient sets: a seventh-order
// elliptic low-pass per factor N, passband edge at 19/24 of the host's Nyquist
// frequency, bilinear transform prewarped at that edge, unity gain at DC.
// Computed in 50-digit binary floating point.
namespace overg_design {

using Real = boost::multiprecision::cpp_bin_float_50;

inline constexpr int kOrder = 7;

// Passband ripple and stopband attenuation of the row of factor N, in dB.
// Both are read from their decimal text, so they hold the decimal to Real's
// 50 digits (0.42 dB, not the double nearest to it).
struct RowTargets {
  Real rpDb;
  Real rsDb;
};
RowTargets TargetsFor(std::uint32_t N);

// Selectivity k (passband edge / stopband edge of the analog prototype) of the
// order-7 elliptic prototype with ripple rpDb and attenuation rsDb.
Real Selectivity(const Real& rpDb, const Real& rsDb);

// The row of factor N (2..64) in extended precision: a1..a7, b0..b3.
std::array<Real, kOverGRowSize> DesignRowExtended(std::uint32_t N);

// That row rounded coefficient by coefficient to the nearest double.
OverGRow DesignRow(std::uint32_t N);

// Factors whose rows are fixed literals rather than rounded designs.
inline constexpr std::array<std::uint32_t, 5> kListedFactors = {2, 4, 16, 32, 64};
bool IsListedFactor(std::uint32_t N);
// The fixed literal row of a listed factor.
const OverGRow& ListedRow(std::uint32_t N);

// Largest relative difference |design - stored| / |stored| over a row.
double MaxRelativeDifference(const std::array<Real, kOverGRowSize>& design, const OverGRow& stored);

// Tolerance within which the design must reproduce each listed row.
inline constexpr double kListedRowTolerance = 3e-9;

// The row the table holds for N: the listed literal for a listed factor (after
// checking the design reproduces it within kListedRowTolerance; throws
// std::runtime_error otherwise), the rounded design for every other factor.
OverGRow GeneratedRow(std::uint32_t N);

// The complete table as C++ source defining kOverGSets.
std::string TableSource();

// Exact transfer function of a stored row at theta radians per sample of the
// oversampled rate, evaluated in long double.
std::complex<long double> Response(const OverGRow& row, long double theta);

// Magnitude in dB of a stored row for factor N at a frequency given in units
// of the host's Nyquist frequency (theta = fraction * pi / N).
long double ResponseDb(const OverGRow& row, std::uint32_t N, long double hostNyquistFraction);

// The seven poles of a stored row: roots of z^7 + a1 z^6 + ... + a7.
std::array<std::complex<long double>, kOrder> Poles(const OverGRow& row);

}  // namespace overg_design

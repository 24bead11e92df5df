#include "tools/overg_design/OverGDesign.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <boost/math/constants/constants.hpp>
#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>

namespace overg_design {
namespace {

// Minimal complex arithmetic over Real (std::complex is only defined for the
// built-in floating types).
struct Cx {
  Real re;
  Real im;
};
Cx operator+(const Cx& x, const Cx& y) { return {x.re + y.re, x.im + y.im}; }
Cx operator-(const Cx& x, const Cx& y) { return {x.re - y.re, x.im - y.im}; }
Cx operator*(const Cx& x, const Cx& y)
{
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}
Cx operator/(const Cx& x, const Cx& y)
{
  const Real d = y.re * y.re + y.im * y.im;
  return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}
Cx Conj(const Cx& x) { return {x.re, -x.im}; }
Real Abs(const Cx& x) { return sqrt(x.re * x.re + x.im * x.im); }

// Coefficients of prod (1 - r z^-1) in powers of z^-1, leading 1.
std::vector<Cx> Expand(const std::vector<Cx>& roots)
{
  std::vector<Cx> poly{{Real(1), Real(0)}};
  for (const Cx& r : roots) {
    std::vector<Cx> next(poly.size() + 1, Cx{Real(0), Real(0)});
    for (std::size_t i = 0; i < poly.size(); ++i) {
      next[i] = next[i] + poly[i];
      next[i + 1] = next[i + 1] - poly[i] * r;
    }
    poly = std::move(next);
  }
  return poly;
}

// Discrimination squared: (10^(Rp/10) - 1) / (10^(Rs/10) - 1).
Real EpsilonSquared(const Real& db) { return pow(Real(10), db / 10) - 1; }

struct Prototype {
  std::vector<Cx> zeros;  // six finite zeros on the imaginary axis
  std::vector<Cx> poles;  // seven poles in the left half plane
};

// Normalised order-7 elliptic analog low-pass, passband edge 1 rad/s.
Prototype AnalogPrototype(const Real& rpDb, const Real& rsDb)
{
  using boost::math::ellint_1;
  using boost::math::jacobi_elliptic;
  const Real epsSq = EpsilonSquared(rpDb);
  const Real eps = sqrt(epsSq);
  const Real k1 = sqrt(epsSq / EpsilonSquared(rsDb));
  const Real k1c = sqrt(1 - k1 * k1);
  const Real K1 = ellint_1(k1);

  const Real k = Selectivity(rpDb, rsDb);
  const Real kc = sqrt(1 - k * k);
  const Real K = ellint_1(k);

  // v0 solves sc(v0 * N K1 / K, k1') = 1/eps.
  const Real r = ellint_1(k1c, atan(1 / eps));
  const Real v0 = K * r / (kOrder * K1);
  Real cv, dv;
  const Real sv = jacobi_elliptic(kc, v0, &cv, &dv);

  Prototype p;
  std::vector<Cx> upper;
  for (int j = 0; j < kOrder; j += 2) {
    Real c, d;
    const Real s = jacobi_elliptic(k, Real(j) * K / kOrder, &c, &d);
    const Real den = 1 - (d * sv) * (d * sv);
    const Cx pole{-(c * d * sv * cv) / den, -(s * dv) / den};
    p.poles.push_back(pole);
    if (j != 0) {
      upper.push_back(pole);
      const Cx zero{Real(0), 1 / (k * s)};
      p.zeros.push_back(zero);
      p.zeros.push_back(Conj(zero));
    }
  }
  for (const Cx& pole : upper) p.poles.push_back(Conj(pole));
  return p;
}

double NearestDouble(const Real& v)
{
  const double d = static_cast<double>(v);
  double best = d;
  Real bestErr = abs(Real(d) - v);
  for (double cand : {std::nextafter(d, -INFINITY), std::nextafter(d, INFINITY)}) {
    const Real err = abs(Real(cand) - v);
    if (err < bestErr) {
      best = cand;
      bestErr = err;
    }
  }
  return best;
}

std::string Shortest(double v)
{
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

}  // namespace

RowTargets TargetsFor(std::uint32_t N)
{
  if (N < kOverGMinFactor || N > kOverGMaxFactor) throw std::out_of_range("factor outside 2..64");
  const Real rp042("0.42"), rp043("0.43");
  if (N == 2) return {rp042, 98};
  if (N == 3) return {rp042, 86};
  if (N == 4) return {rp042, 83};
  if (N == 5) return {rp042, 82};
  if (N <= 7) return {rp042, 81};
  if (N <= 32) return {rp042, 80};
  return {rp043, 80};
}

Real Selectivity(const Real& rpDb, const Real& rsDb)
{
  using boost::math::ellint_1;
  // Degree equation through the nome: q = q1^(1/7), q1 = exp(-pi K'(k1)/K(k1)),
  // k^2 = 16 q (sum q^(i(i+1)) / (1 + 2 sum q^(i^2)))^4.
  const Real k1 = sqrt(EpsilonSquared(rpDb) / EpsilonSquared(rsDb));
  const Real k1c = sqrt(1 - k1 * k1);
  const Real pi = boost::math::constants::pi<Real>();
  const Real q1 = exp(-pi * ellint_1(k1c) / ellint_1(k1));
  const Real q = pow(q1, Real(1) / kOrder);
  Real num = 0;
  Real den = 1;
  for (int i = 0; i < 20; ++i) {
    num += pow(q, i * (i + 1));
    if (i > 0) den += 2 * pow(q, i * i);
  }
  const Real ratio = num / den;
  return sqrt(16 * q * ratio * ratio * ratio * ratio);
}

std::array<Real, kOverGRowSize> DesignRowExtended(std::uint32_t N)
{
  const RowTargets targets = TargetsFor(N);
  const Prototype proto = AnalogPrototype(targets.rpDb, targets.rsDb);
  const Real pi = boost::math::constants::pi<Real>();
  const Real thetaP = Real(19) / 24 * pi / N;
  const Cx c{1 / tan(thetaP / 2), Real(0)};

  // Bilinear transform z = (c + s) / (c - s); the zero at infinity maps to -1.
  std::vector<Cx> zeros, poles;
  for (const Cx& s : proto.zeros) zeros.push_back((c + s) / (c - s));
  zeros.push_back({Real(-1), Real(0)});
  for (const Cx& s : proto.poles) poles.push_back((c + s) / (c - s));

  // Unity gain at DC from the factors: prod (1 - p) / prod (1 - z).
  const Cx one{Real(1), Real(0)};
  Cx scale = one;
  for (const Cx& p : poles) scale = scale * (one - p);
  for (const Cx& z : zeros) scale = scale / (one - z);

  const std::vector<Cx> numerator = Expand(zeros);
  const std::vector<Cx> denominator = Expand(poles);
  std::array<Real, kOverGRowSize> row;
  for (int i = 0; i < kOrder; ++i) row[i] = denominator[i + 1].re;
  for (int i = 0; i < 4; ++i) row[kOrder + i] = (numerator[i] * scale).re;
  return row;
}

OverGRow DesignRow(std::uint32_t N)
{
  const auto extended = DesignRowExtended(N);
  OverGRow row;
  for (std::size_t i = 0; i < kOverGRowSize; ++i) row[i] = NearestDouble(extended[i]);
  return row;
}

bool IsListedFactor(std::uint32_t N)
{
  for (std::uint32_t f : kListedFactors)
    if (f == N) return true;
  return false;
}

const OverGRow& ListedRow(std::uint32_t N)
{
  static const OverGRow k2 = {
      -3.1619194796549848, 5.820153633405731, -6.964643670119478, 5.811358562362484,
      -3.32784270798719, 1.218047394280474, -0.22481124006837297,
      0.0029518694274682953, 0.012609893620055653, 0.028389487529462385, 0.04121999553234545};
  static const OverGRow k4 = {
      -5.588934357526118, 14.004048366288739, -20.287162600575662, 18.29863260283921,
      -10.26003471690036, 3.3090330708511444, -0.47364542633070644,
      0.00047999186689865923, -0.00043602710014592797, 0.0008899878274419254, 3.4516728926380904e-05};
  static const OverGRow k16 = {
      -6.768654419729891, 19.681158287424743, -31.866421890356847, 31.028465554145342,
      -18.168533578170926, 5.923498949478707, -0.8295127465739444,
      7.196876771018516e-05, -0.0003333369299205781, 0.0005708404378231655, -0.00030939416702246644};
  static const OverGRow k32 = {
      -6.895328044460537, 20.388435704979678, -33.511161326630884, 33.06692495662533,
      -19.588240349950528, 6.450140969049528, -0.9107719083364327,
      3.5394116244358154e-05, -0.00017361428325082297, 0.00030856331201538134, -0.00017034250693042643};
  static const OverGRow k64 = {
      -6.950753600223685, 20.708523950825345, -34.28118578549108, 34.0545802325834,
      -20.300561400656573, 6.7240270941444615, -0.9546304911717711,
      1.7796447925100145e-05, -8.855848788941812e-05, 0.00015889946839338926, -8.813742338290194e-05};
  switch (N) {
    case 2: return k2;
    case 4: return k4;
    case 16: return k16;
    case 32: return k32;
    case 64: return k64;
    default: throw std::out_of_range("no listed row for this factor");
  }
}

double MaxRelativeDifference(const std::array<Real, kOverGRowSize>& design, const OverGRow& stored)
{
  Real worst = 0;
  for (std::size_t i = 0; i < kOverGRowSize; ++i) {
    const Real rel = abs(design[i] - Real(stored[i])) / abs(Real(stored[i]));
    if (rel > worst) worst = rel;
  }
  return static_cast<double>(worst);
}

OverGRow GeneratedRow(std::uint32_t N)
{
  if (!IsListedFactor(N)) return DesignRow(N);
  const OverGRow& listed = ListedRow(N);
  const double diff = MaxRelativeDifference(DesignRowExtended(N), listed);
  if (!(diff <= kListedRowTolerance))
    throw std::runtime_error("design departs from the fixed row of factor " + std::to_string(N) +
                             " by a relative " + std::to_string(diff));
  return listed;
}

std::string TableSource()
{
  std::string out =
      "// Coefficient sets of the oversampling low-pass, one row per factor 2..64:\n"
      "// a1..a7, b0..b3. Generated by overg_design_gen (tools/overg_design); do not edit.\n"
      "#include \"dsp/OverGSets.h\"\n"
      "\n"
      "const std::array<OverGRow, kOverGRowCount> kOverGSets = {{\n";
  for (std::uint32_t N = kOverGMinFactor; N <= kOverGMaxFactor; ++N) {
    const OverGRow row = GeneratedRow(N);
    out += "    // N = " + std::to_string(N) + "\n    {{";
    for (std::size_t i = 0; i < kOverGRowSize; ++i) {
      if (i == 4 || i == 7) out += ",\n      ";
      else if (i > 0) out += ", ";
      out += Shortest(row[i]);
    }
    out += "}},\n";
  }
  out += "}};\n";
  return out;
}

std::complex<long double> Response(const OverGRow& row, long double theta)
{
  // H = sum taps[m] e^{-j m theta} / (1 + sum a[m] e^{-j m theta})
  const long double taps[8] = {row[7], row[8], row[9], row[10], row[10], row[9], row[8], row[7]};
  std::complex<long double> num = 0, den = 1;
  for (int m = 0; m < 8; ++m) {
    const std::complex<long double> e = std::polar(1.0L, -m * theta);
    num += taps[m] * e;
    if (m > 0) den += static_cast<long double>(row[m - 1]) * e;
  }
  return num / den;
}

long double ResponseDb(const OverGRow& row, std::uint32_t N, long double hostNyquistFraction)
{
  const long double pi = boost::math::constants::pi<long double>();
  return 20.0L * std::log10(std::abs(Response(row, hostNyquistFraction * pi / N)));
}

std::array<std::complex<long double>, kOrder> Poles(const OverGRow& row)
{
  // Durand-Kerner iteration on z^7 + a1 z^6 + ... + a7 in 50-digit arithmetic.
  std::array<Cx, kOrder> z;
  const Cx seed{Real("0.4"), Real("0.9")};
  Cx power{Real(1), Real(0)};
  for (int i = 0; i < kOrder; ++i) {
    z[i] = power;
    power = power * seed;
  }
  auto eval = [&](const Cx& x) {
    Cx acc{Real(1), Real(0)};
    for (int i = 0; i < kOrder; ++i) acc = acc * x + Cx{Real(row[i]), Real(0)};
    return acc;
  };
  const Real tol("1e-40");
  for (int iter = 0; iter < 2000; ++iter) {
    Real change = 0;
    for (int i = 0; i < kOrder; ++i) {
      Cx den{Real(1), Real(0)};
      for (int j = 0; j < kOrder; ++j)
        if (j != i) den = den * (z[i] - z[j]);
      const Cx step = eval(z[i]) / den;
      z[i] = z[i] - step;
      const Real size = Abs(step);
      if (size > change) change = size;
    }
    if (change < tol) break;
  }
  std::array<std::complex<long double>, kOrder> out;
  for (int i = 0; i < kOrder; ++i)
    out[i] = {static_cast<long double>(z[i].re), static_cast<long double>(z[i].im)};
  return out;
}

}  // namespace overg_design

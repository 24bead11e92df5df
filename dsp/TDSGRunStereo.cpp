// Both channels' drive stages stepped side by side, sub-step by sub-step, so
// that the two channels' recursions overlap instead of one channel's whole
// oversampled frame waiting for the other's.
//
// Each lane of a two-lane SSE2 vector carries one channel (lane 0 left, lane 1
// right) through exactly the operations of TDSG::Run, in its order and with
// its operands in the same places (see dsp/Lanes.h), and the branches of the
// shaper and the clipper become selections by ordered comparisons, which are
// false for a NaN lane just as the scalar comparisons are; both sides of a
// selection are computed, and the one the branch would not take is dropped
// bit for bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "dsp/Inline.h"
#include "dsp/Lanes.h"
#include "dsp/TDSG.h"

namespace {

// The factor a run works with: N itself for 1..64, 16 for every other value.
std::uint32_t RunFactor(std::uint32_t N) { return N >= 1 && N <= kOverGMaxFactor ? N : kOverGDefaultFactor; }

// Frame by frame through the single-channel run. Both inputs of a frame are
// read before either output is written.
void RunEach(TDSG& left, TDSG& right, const double* inL, const double* inR, double* outL, double* outR,
             int frames)
{
  for (int f = 0; f < frames; ++f) {
    const double xL = inL[f];
    const double xR = inR[f];
    const double yL = left.Run(xL);
    const double yR = right.Run(xR);
    outL[f] = yL;
    outR[f] = yR;
  }
}

#if defined(__SSE2__)

using namespace lanes;

// Coefficients and constants of both channels, read once per call.
struct Constants {
  V upA[7];
  V upB[4];
  V downA[7];
  V downB[4];
  V upStuffed;  // up's numerator once its input and the seven before it are kAntiDenormal
  V drive;
  V curve;
  V negKnee;
  V negFloor;
  V dcC;
};

// The written-out form's histories of up and down in frame-local order:
// local slot j of a ring is slot (pos + j) & 7 of the channel's own ring, pos
// being where that ring stood when the current frame began. Sub-step j of a
// frame works on local slot (j + 1) & 7.
struct Histories {
  V upX[8];
  V upY[8];
  V downX[8];
  V downY[8];
};

// The values that one sub-step (in the loop form: one slot) hands to the
// next: the newest outputs of the recursions (up, down, dc) and each stage's
// result on its way to the next stage.
struct Carried {
  V upLast;
  V downLast;
  V dcY;
  V shaped;   // shaper output, for the high-pass
  V driven;   // drive gain's output, for the clipper
  V p2;       // second cubic stage
  V clipIn;   // the clipper's input, taken along with p2
  V downIn;   // clipper's output plus kAntiDenormal
  V downNum;  // down's numerator
};

template <int j>
constexpr unsigned kSlot = static_cast<unsigned>(j + 65) & 7;

// OverG::Process steps 4 and 5 at local slot q: the pair terms and their sum.
template <unsigned q>
BRINDLEMOOR_INLINE V Numerator(V in, const V (&b)[4], const V (&x)[8])
{
  const V t0 = Mul(Add(in, x[(q + 1) & 7]), b[0]);
  const V t1 = Mul(Add(x[(q + 2) & 7], x[(q + 7) & 7]), b[1]);
  const V t2 = Mul(Add(x[(q + 3) & 7], x[(q + 6) & 7]), b[2]);
  const V t3 = Mul(Add(x[(q + 4) & 7], x[(q + 5) & 7]), b[3]);
  return Add(Add(Add(t0, t1), t2), t3);
}

// OverG::Process step 6 at local slot q: the seven feedback products
// subtracted one by one, y[n-1] (last) first.
template <unsigned q>
BRINDLEMOOR_INLINE V Feedback(V y, const V (&a)[7], V last, const V (&h)[8])
{
  y = Sub(y, Mul(last, a[0]));
  y = Sub(y, Mul(h[(q + 6) & 7], a[1]));
  y = Sub(y, Mul(h[(q + 5) & 7], a[2]));
  y = Sub(y, Mul(h[(q + 4) & 7], a[3]));
  y = Sub(y, Mul(h[(q + 3) & 7], a[4]));
  y = Sub(y, Mul(h[(q + 2) & 7], a[5]));
  y = Sub(y, Mul(h[(q + 1) & 7], a[6]));
  return y;
}

// The stages of a sub-step. In the loop form each stage runs one sub-step
// behind the stage before it (its lag, below), so that when the processor
// reaches a stage its input is already there and a slot's work finishes
// within about one step of up's recursion. The order changes no operation
// and no operand: every stage still sees its sub-steps one after the other.

// Lag 0, up (here for the written-out form): returns its output.
template <int j>
BRINDLEMOOR_INLINE V UpStage(Histories& s, const Constants& c, V in, V last)
{
  constexpr unsigned q = kSlot<j>;
  s.upX[q] = in;
  V u = Numerator<q>(in, c.upB, s.upX);
  u = Feedback<q>(u, c.upA, last, s.upY);
  s.upY[q] = u;
  return u;
}

// Lag 1, TDSG::Shape: ((curve u) u) + u above -knee, -floorLevel otherwise
// (NaN too).
BRINDLEMOOR_INLINE V ShapeStage(const Constants& c, V u)
{
  const V curved = Add(Mul(Mul(c.curve, u), u), u);
  return Select(_mm_cmpgt_pd(u, c.negKnee), curved, c.negFloor);
}

// Lag 2: high-pass (w - lp, with OnePole::Process lp = ((y1 - w) + 1e-20) c + w)
// and drive gain.
BRINDLEMOOR_INLINE V HighPassStage(const Constants& c, V w, V& dcY)
{
  const V lp = Add(Mul(Add(Sub(dcY, w), Splat(kAntiDenormal)), c.dcC), w);
  dcY = lp;
  return Mul(Sub(w, lp), c.drive);
}

// Lags 3 and 4, TDSG::Clip: +1 above kClipThreshold, else -1 below
// -kClipThreshold, else (NaN too) the three cubic stages ((K t) t) t + t, the
// first two at lag 3. The clipper's input goes along to the last stage,
// which selects.
BRINDLEMOOR_INLINE V CubicStage(V k, V t) { return Add(Mul(Mul(Mul(k, t), t), t), t); }

// Lag 4 ends with kAntiDenormal added: down's input. |v| > kClipThreshold
// holds exactly where v > kClipThreshold or v < -kClipThreshold does (for
// NaN neither), and there the held value is 1 with the sign of v.
BRINDLEMOOR_INLINE V ClipStage3(V p2, V v)
{
  const V sign = Splat(-0.0);
  const V p3 = CubicStage(Splat(kClipCubic3), p2);
  const V outside = _mm_cmpgt_pd(_mm_andnot_pd(sign, v), Splat(kClipThreshold));
  const V held = _mm_or_pd(_mm_and_pd(v, sign), Splat(1.0));
  return Add(Select(outside, held, p3), Splat(kAntiDenormal));
}

// Lag 5: down's input enters its ring; returns down's numerator (written-out
// form).
template <int j>
BRINDLEMOOR_INLINE V DownNumeratorStage(Histories& s, const Constants& c, V in)
{
  constexpr unsigned q = kSlot<j>;
  s.downX[q] = in;
  return Numerator<q>(in, c.downB, s.downX);
}

// Lag 6: down's recursion; returns its output (written-out form).
template <int j>
BRINDLEMOOR_INLINE V DownStage(Histories& s, const Constants& c, V numerator, V last)
{
  constexpr unsigned q = kSlot<j>;
  const V d = Feedback<q>(numerator, c.downA, last, s.downY);
  s.downY[q] = d;
  return d;
}

constexpr int kDownLag = 6;

// After a frame of n sub-steps: local slot j takes the value of slot j + n, so
// that slot 0 is again where the channel's ring position stands.
template <unsigned r, std::size_t... j>
BRINDLEMOOR_INLINE void RotateRing(V (&ring)[8], std::index_sequence<j...>)
{
  if constexpr (r != 0) {
    const V old[8] = {ring[j]...};
    ((ring[j] = old[(j + r) & 7]), ...);
  }
}

template <unsigned n>
BRINDLEMOOR_INLINE void EndFrame(Histories& s)
{
  constexpr auto slots = std::make_index_sequence<8>{};
  RotateRing<n & 7>(s.upX, slots);
  RotateRing<n & 7>(s.upY, slots);
  RotateRing<n & 7>(s.downX, slots);
  RotateRing<n & 7>(s.downY, slots);
}

// Factors 2..7: each sub-step's stages one after the other.
template <unsigned n, std::size_t... k>
BRINDLEMOOR_INLINE V ShortFrame(Histories& s, Carried& r, const Constants& c, V x, std::index_sequence<k...>)
{
  V decimated;
  (
      [&] {
        constexpr int j = static_cast<int>(k);
        const V in = j == 0 ? Add(Mul(Splat(static_cast<double>(n)), x), Splat(kAntiDenormal)) : Splat(kAntiDenormal);
        r.upLast = UpStage<j>(s, c, in, r.upLast);
        const V v = HighPassStage(c, ShapeStage(c, r.upLast), r.dcY);
        const V p2 = CubicStage(Splat(kClipCubic2), CubicStage(Splat(kClipCubic1), v));
        const V downIn = ClipStage3(p2, v);
        r.downLast = DownStage<j>(s, c, DownNumeratorStage<j>(s, c, downIn), r.downLast);
        if constexpr (j == 0) decimated = r.downLast;
      }(),
      ...);
  EndFrame<n>(s);
  return decimated;
}

// The loop form. Its rings are mirrored: slot q and slot q + 8 hold the same
// value, so that from the newest slot q the seven before it are q + 1 to
// q + 7 in a row, whatever q is, and one short body serves every sub-step.
struct MirroredRings {
  V upX[8];  // up's inputs, in frame-local order (see UpNumerators)
  V upY[16];
  V downX[16];
  V downY[16];
};

// Numerator and Feedback on a mirrored ring whose newest slot is x[0] or h[0].
BRINDLEMOOR_INLINE V NumeratorAt(V in, const V (&b)[4], const V* x)
{
  const V t0 = Mul(Add(in, x[1]), b[0]);
  const V t1 = Mul(Add(x[2], x[7]), b[1]);
  const V t2 = Mul(Add(x[3], x[6]), b[2]);
  const V t3 = Mul(Add(x[4], x[5]), b[3]);
  return Add(Add(Add(t0, t1), t2), t3);
}

BRINDLEMOOR_INLINE V FeedbackAt(V y, const V (&a)[7], V last, const V* h)
{
  y = Sub(y, Mul(last, a[0]));
  y = Sub(y, Mul(h[6], a[1]));
  y = Sub(y, Mul(h[5], a[2]));
  y = Sub(y, Mul(h[4], a[3]));
  y = Sub(y, Mul(h[3], a[4]));
  y = Sub(y, Mul(h[2], a[5]));
  y = Sub(y, Mul(h[1], a[6]));
  return y;
}

// Which stages a slot runs: all of them (Body); in the first frame of a call
// only those of its own sub-steps, none being pending (Head); after the last
// frame only those still pending for earlier sub-steps, with no new up step
// (Tail).
enum class Part { Head, Body, Tail };

template <Part part>
constexpr bool Runs(int j)
{
  return part == Part::Body || (part == Part::Head) == (j >= 0);
}

// Local slot (g + lead) & 7 of a mirrored ring; g16 is g times the size of a
// slot, so that the offset takes one addition and one mask.
BRINDLEMOOR_INLINE V* At(V* ring, unsigned g16, unsigned lead)
{
  return reinterpret_cast<V*>(reinterpret_cast<char*>(ring) + ((g16 + lead * sizeof(V)) & (7 * sizeof(V))));
}

BRINDLEMOOR_INLINE void PutAt(V* slot, V v)
{
  slot[0] = v;
  slot[8] = v;
}

// One slot of the loop form, at sub-step g of the call (counted from 0 at its
// first frame): up for sub-step g from its numerator upNum, then each later
// stage for sub-step g minus its lag, taking what the stage before it handed
// on in the slot before. k is the slot's place in the frame, needed only to
// skip stages in the first frame and after the last one. Up's sub-step g
// writes local slot (g + 1) & 7. Up, whose recursion bounds the speed, comes
// first and the others follow in their order; other orders measured slower.
template <Part part, int k>
BRINDLEMOOR_INLINE void LoopSlot(MirroredRings& s, Carried& r, const Constants& c, unsigned g16, V upNum)
{
  const Carried before = r;
  if constexpr (part != Part::Tail) {
    V* y = At(s.upY, g16, 1);
    const V u = FeedbackAt(upNum, c.upA, before.upLast, y);
    PutAt(y, u);
    r.upLast = u;
  }
  if constexpr (Runs<part>(k - 1)) r.shaped = ShapeStage(c, before.upLast);
  if constexpr (Runs<part>(k - 2)) r.driven = HighPassStage(c, before.shaped, r.dcY);
  if constexpr (Runs<part>(k - 3)) {
    r.p2 = CubicStage(Splat(kClipCubic2), CubicStage(Splat(kClipCubic1), before.driven));
    r.clipIn = before.driven;
  }
  if constexpr (Runs<part>(k - 4)) r.downIn = ClipStage3(before.p2, before.clipIn);
  if constexpr (Runs<part>(k - 5)) {
    // Sub-step g - 5 writes slot (g - 4) & 7.
    V* x = At(s.downX, g16, 4);
    PutAt(x, before.downIn);
    r.downNum = NumeratorAt(before.downIn, c.downB, x);
  }
  if constexpr (Runs<part>(k - kDownLag)) {
    // Sub-step g - 6 writes slot (g - 5) & 7.
    V* y = At(s.downY, g16, 3);
    const V d = FeedbackAt(before.downNum, c.downA, before.downLast, y);
    PutAt(y, d);
    r.downLast = d;
  }
}

BRINDLEMOOR_INLINE unsigned Bytes(unsigned g) { return g * static_cast<unsigned>(sizeof(V)); }

// Slots k = 0, 1, ... of the first frame (Head) or after the last one (Tail),
// written out.
template <Part part, std::size_t... k>
BRINDLEMOOR_INLINE void LoopSlots(MirroredRings& s, Carried& r, const Constants& c, unsigned& g, const V* upNum,
                                  std::index_sequence<k...>)
{
  ((LoopSlot<part, static_cast<int>(k)>(s, r, c, Bytes(g), upNum[k]), ++g), ...);
}

// Up's numerators for sub-steps 0 to 7 of a frame, whose inputs are the
// frame's first (scaled) value and then kAntiDenormal, entering up's input
// ring (local slot 0 the newest before the frame). They depend on no
// recursion, so they are all formed before the frame's slots.
template <std::size_t... k>
BRINDLEMOOR_INLINE void UpNumerators(V (&x)[8], const Constants& c, V first, V* num, std::index_sequence<k...>)
{
  ((x[kSlot<k>] = k == 0 ? first : Splat(kAntiDenormal), num[k] = Numerator<kSlot<k>>(x[kSlot<k>], c.upB, x)),
   ...);
}

Constants LoadConstants(const TDSG& l, const TDSG& r)
{
  Constants c;
  for (int i = 0; i < 7; ++i) {
    c.upA[i] = Pair(l.up->a[i], r.up->a[i]);
    c.downA[i] = Pair(l.down->a[i], r.down->a[i]);
  }
  for (int i = 0; i < 4; ++i) {
    c.upB[i] = Pair(l.up->b[i], r.up->b[i]);
    c.downB[i] = Pair(l.down->b[i], r.down->b[i]);
  }
  V stuffed[8];
  for (V& v : stuffed) v = Splat(kAntiDenormal);
  c.upStuffed = Numerator<0>(Splat(kAntiDenormal), c.upB, stuffed);
  c.drive = Pair(l.drive, r.drive);
  c.curve = Pair(l.curve, r.curve);
  c.negKnee = Pair(-l.knee, -r.knee);
  c.negFloor = Pair(-l.floorLevel, -r.floorLevel);
  c.dcC = Pair(l.dc->c, r.dc->c);
  return c;
}

// Local slot j of a ring (frame-local order) is slot (pos + j) & 7 of each
// channel's ring.
void LoadRing(V (&local)[8], const double (&l)[8], std::uint32_t posL, const double (&r)[8], std::uint32_t posR)
{
  for (std::uint32_t j = 0; j < 8; ++j) local[j] = Pair(l[(posL + j) & 7], r[(posR + j) & 7]);
}

void StoreRing(const V* local, double (&l)[8], std::uint32_t posL, double (&r)[8], std::uint32_t posR)
{
  for (std::uint32_t j = 0; j < 8; ++j) {
    l[(posL + j) & 7] = Left(local[j]);
    r[(posR + j) & 7] = Right(local[j]);
  }
}

// A mirrored ring: slots j and j + 8 alike.
void LoadRing(V (&local)[16], const double (&l)[8], std::uint32_t posL, const double (&r)[8], std::uint32_t posR)
{
  for (std::uint32_t j = 0; j < 8; ++j) local[j] = local[j + 8] = Pair(l[(posL + j) & 7], r[(posR + j) & 7]);
}

// Both channels' rings in frame-local order (the written-out form's or the
// loop form's), the newest output of each recursion and the one-pole's state.
template <typename Rings>
void Begin(const TDSG& left, const TDSG& right, Rings& s, Carried& r)
{
  const OverG& upL = *left.up;
  const OverG& upR = *right.up;
  const OverG& downL = *left.down;
  const OverG& downR = *right.down;
  LoadRing(s.upX, upL.xHist, upL.pos, upR.xHist, upR.pos);
  LoadRing(s.upY, upL.yHist, upL.pos, upR.yHist, upR.pos);
  LoadRing(s.downX, downL.xHist, downL.pos, downR.xHist, downR.pos);
  LoadRing(s.downY, downL.yHist, downL.pos, downR.yHist, downR.pos);
  r = Carried{};
  r.upLast = s.upY[0];
  r.downLast = s.downY[0];
  r.dcY = Pair(left.dc->y1, right.dc->y1);
}

// Back into the channels after `steps` sub-steps, each ring position moving
// on by steps. Local slot 0 of every ring stands where the position stood
// when the call began, or, if the rings turned with every frame, where it
// stands now.
enum class Turned { No, WithEveryFrame };

template <typename Rings>
void End(TDSG& left, TDSG& right, const Rings& s, const Carried& r, std::uint32_t steps, Turned turned)
{
  OverG& upL = *left.up;
  OverG& upR = *right.up;
  OverG& downL = *left.down;
  OverG& downR = *right.down;
  const std::uint32_t shift = turned == Turned::WithEveryFrame ? steps : 0;
  StoreRing(s.upX, upL.xHist, upL.pos + shift, upR.xHist, upR.pos + shift);
  StoreRing(s.upY, upL.yHist, upL.pos + shift, upR.yHist, upR.pos + shift);
  StoreRing(s.downX, downL.xHist, downL.pos + shift, downR.xHist, downR.pos + shift);
  StoreRing(s.downY, downL.yHist, downL.pos + shift, downR.yHist, downR.pos + shift);
  upL.pos = (upL.pos + steps) & 7;
  upR.pos = (upR.pos + steps) & 7;
  downL.pos = (downL.pos + steps) & 7;
  downR.pos = (downR.pos + steps) & 7;
  left.dc->y1 = Left(r.dcY);
  right.dc->y1 = Right(r.dcY);
}

// A frame's kept samples through each channel's output low-pass.
BRINDLEMOOR_INLINE void Output(TDSG& left, TDSG& right, V decimated, double& outL, double& outR)
{
  const double yL = left.OutputLowpass(Left(decimated));
  const double yR = right.OutputLowpass(Right(decimated));
  outL = yL;
  outR = yR;
}

// Factors 2..7, written out: each frame is too short for the pipeline of the
// loop form.
template <unsigned n>
void RunShort(TDSG& left, TDSG& right, const double* inL, const double* inR, double* outL, double* outR, int frames)
{
  if (frames <= 0) return;
  const Constants c = LoadConstants(left, right);
  Histories s;
  Carried r;
  Begin(left, right, s, r);
  for (int f = 0; f < frames; ++f)
    Output(left, right, ShortFrame<n>(s, r, c, Pair(inL[f], inR[f]), std::make_index_sequence<n>{}), outL[f],
           outR[f]);
  End(left, right, s, r, static_cast<std::uint32_t>(frames) * n, Turned::WithEveryFrame);
}

// The loop form for factors 8..64. Per frame, up's first eight numerators are
// formed ahead; then every slot runs the same body, in a loop over slots 0 to
// 7 (the kept sample appears in slot kDownLag) and a loop over the rest two
// at a time. The first frame's first kDownLag slots and the slots after the
// last frame are written out.
template <unsigned n>
void RunFramesLoop(TDSG& left, TDSG& right, const double* inL, const double* inR, double* outL, double* outR,
                   int frames)
{
  static_assert(n >= 8);
  if (frames <= 0) return;
  const Constants c = LoadConstants(left, right);
  MirroredRings s;
  Carried r;
  Begin(left, right, s, r);

  // Up's numerators of a frame: the first eight formed per frame, the
  // stuffed one from 8 on.
  V upNum[kOverGMaxFactor];
  for (unsigned k = 8; k < n; ++k) upNum[k] = c.upStuffed;
  const V gain = Splat(static_cast<double>(n));
  constexpr auto eight = std::make_index_sequence<8>{};
  unsigned g = 0;
  for (int f = 0; f < frames; ++f) {
    UpNumerators(s.upX, c, Add(Mul(gain, Pair(inL[f], inR[f])), Splat(kAntiDenormal)), upNum, eight);
    // From 9 on, the eight inputs before a frame's first are stuffed ones:
    // the first leaves the ring, where the others already are. At 8 every
    // frame's inputs take the same local slots.
    if constexpr (n > 8) s.upX[kSlot<0>] = Splat(kAntiDenormal);
    unsigned k = 0;
    V decimated = r.downLast;
    if (f == 0) {
      // Until down's first step, slots of the first frame skip the stages
      // whose sub-steps lie before the call.
      LoopSlots<Part::Head>(s, r, c, g, upNum, std::make_index_sequence<kDownLag>{});
      k = kDownLag;
    }
    for (; k < 8; ++k, ++g) {
      LoopSlot<Part::Body, 0>(s, r, c, Bytes(g), upNum[k]);
      // Slot kDownLag runs down's step for sub-step 0: the kept sample.
      if (k == kDownLag) decimated = r.downLast;
    }
    for (; k + 2 <= n; k += 2, g += 2) {
      LoopSlot<Part::Body, 0>(s, r, c, Bytes(g), upNum[k]);
      LoopSlot<Part::Body, 0>(s, r, c, Bytes(g + 1), upNum[k + 1]);
    }
    if (k < n) {
      LoopSlot<Part::Body, 0>(s, r, c, Bytes(g), upNum[k]);
      ++g;
    }
    Output(left, right, decimated, outL[f], outR[f]);
  }
  LoopSlots<Part::Tail>(s, r, c, g, upNum, std::make_index_sequence<kDownLag>{});

  // Up's input ring is in frame-local order, which frames of 8 keep and
  // which does not matter from 9 on.
  End(left, right, s, r, static_cast<std::uint32_t>(frames) * n, Turned::No);
}

using Frames = void (*)(TDSG&, TDSG&, const double*, const double*, double*, double*, int);

// The body form per factor: the loop form from 8 on, written out below 8,
// where a frame is too short for the loop form's pipeline. At factor 16 the
// loop form measured 130 to 140 us per block of 512 frames against 220 to 240
// us with all sixteen slots written out, and at factor 64 a loop over eight
// written-out slots with fixed ring places (no mirroring) 510 us against 386:
// a written-out body outgrows the processor's cache of decoded instructions
// and runs at the speed of its decoders.
template <unsigned n>
constexpr Frames Body()
{
  if constexpr (n >= 8)
    return &RunFramesLoop<n>;
  else
    return &RunShort<n>;
}

// Entry n runs factor n for 2..64; entries 0 and 1 run each channel alone.
constexpr std::array<Frames, 65> kStereoBodies = []<std::size_t... n>(std::index_sequence<n...>) {
  return std::array<Frames, 65>{(n < 2 ? &RunEach : Body<(n < 2 ? 2 : n)>())...};
}(std::make_index_sequence<65>{});

#endif  // __SSE2__

}  // namespace

void TDSG::RunStereo(TDSG& left, TDSG& right, const double* inL, const double* inR, double* outL, double* outR,
                     int frames)
{
#if defined(__SSE2__)
  const std::uint32_t n = RunFactor(left.N);
  if (n == RunFactor(right.N)) {
    kStereoBodies[n](left, right, inL, inR, outL, outR, frames);
    return;
  }
#endif
  RunEach(left, right, inL, inR, outL, outR, frames);
}

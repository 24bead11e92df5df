#pragma once
// The two channels' records of one filter stepped side by side, one channel
// per lane (dsp/Lanes.h): each lane performs exactly the operations of
// Biquad::Process or OnePole::Process, in their order. A pass takes the
// records' coefficients and histories on construction and gives the histories
// back with Store.

#if defined(__SSE2__)
#include "dsp/DriveConstants.h"
#include "dsp/Inline.h"
#include "dsp/Lanes.h"
#include "dsp/OnePole.h"
#include "plugin/Biquad.h"

class BiquadLanes {
 public:
  BiquadLanes(Biquad& left, Biquad& right)
      : left_(left),
        right_(right),
        b0_(lanes::Pair(left.b0, right.b0)),
        b1_(lanes::Pair(left.b1, right.b1)),
        b2_(lanes::Pair(left.b2, right.b2)),
        a1_(lanes::Pair(left.a1, right.a1)),
        a2_(lanes::Pair(left.a2, right.a2)),
        y1_(lanes::Pair(left.y1, right.y1)),
        y2_(lanes::Pair(left.y2, right.y2)),
        x1_(lanes::Pair(left.x1, right.x1)),
        x2_(lanes::Pair(left.x2, right.x2))
  {
  }

  // y = (((b0 u + b1 x1) + b2 x2) - a1 y1) - a2 y2, u = x + kAntiDenormal.
  BRINDLEMOOR_INLINE lanes::V Process(lanes::V x)
  {
    using namespace lanes;
    const V u = Add(x, Splat(kAntiDenormal));
    const V y = Sub(Sub(Add(Add(Mul(b0_, u), Mul(b1_, x1_)), Mul(b2_, x2_)), Mul(a1_, y1_)), Mul(a2_, y2_));
    x2_ = x1_;
    x1_ = u;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

  void Store() const
  {
    using namespace lanes;
    left_.y1 = Left(y1_);
    right_.y1 = Right(y1_);
    left_.y2 = Left(y2_);
    right_.y2 = Right(y2_);
    left_.x1 = Left(x1_);
    right_.x1 = Right(x1_);
    left_.x2 = Left(x2_);
    right_.x2 = Right(x2_);
  }

 private:
  Biquad& left_;
  Biquad& right_;
  lanes::V b0_, b1_, b2_, a1_, a2_;
  lanes::V y1_, y2_, x1_, x2_;
};

class OnePoleLanes {
 public:
  OnePoleLanes(OnePole& left, OnePole& right)
      : left_(left), right_(right), y1_(lanes::Pair(left.y1, right.y1)), c_(lanes::Pair(left.c, right.c))
  {
  }

  // lp = (((y1 - in) + 1e-20) c) + in.
  BRINDLEMOOR_INLINE lanes::V Process(lanes::V in)
  {
    using namespace lanes;
    y1_ = Add(Mul(Add(Sub(y1_, in), Splat(kAntiDenormal)), c_), in);
    return y1_;
  }

  void Store() const
  {
    left_.y1 = lanes::Left(y1_);
    right_.y1 = lanes::Right(y1_);
  }

 private:
  OnePole& left_;
  OnePole& right_;
  lanes::V y1_, c_;
};

#endif  // __SSE2__

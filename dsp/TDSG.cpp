#include "dsp/TDSG.h"

TDSG::TDSG()
{
  // Creation order: up, down, outState, dc. A throw leaves the members made so
  // far to their own destructors.
  up = std::make_unique<OverG>();
  down = std::make_unique<OverG>();
  outState = std::make_unique<OutState>();
  dc = std::make_unique<OnePole>();
}

TDSG::~TDSG()
{
  up.reset();
  down.reset();
  outState.reset();
  dc.reset();
}

void TDSG::Setup(std::uint32_t factor, double driveGain, double sampleRate)
{
  N = factor;
  if (lastN != N) {
    up->Clear();
    down->Clear();
    lastN = N;
  }
  drive = driveGain;
  up->Set(N);
  down->Set(N);
  // The rate is formed first, as one product of the exact factor and the rate.
  const double rate = static_cast<double>(N) * sampleRate;
  dc->SetLowPass(kDcCornerHz, rate);
  curve = 0.7;
  knee = 0.7142857142857143;         // nearest double to 5/7
  floorLevel = 0.35714285714285715;  // nearest double to 5/14
}

#include "plugin/Brindlemoor.h"

#include <cmath>

#include "platform/graphics/IGraphicsMac.h"
#include "platform/graphics/IKnobControl.h"
#include "platform/graphics/ISwitchControl.h"
#include "plugin/BrindlemoorInfo.h"

namespace info = brindlemoor_info;

// Construction, in this order: the framework base, the records, the starting
// rate and gate with the input filters, the starting drive and tone settings,
// the parameters, the editor, the factory preset. A failure leaves by
// exception: the records already made are released by their owning fields and
// the base is torn down, so nothing of the instance remains.
Brindlemoor::Brindlemoor(IPlugInstanceInfo instanceInfo)
    : IPlugAU(instanceInfo, info::kNumParams, info::kChannelIO, info::kNumPresets, info::kEffectName,
              info::kProductName, info::kMfrName, info::kVersion, info::kUniqueID, info::kMfrID,
              info::kLatency, info::kDoesMidi, info::kDoesChunks, info::kIsInstrument,
              info::kSideChainChannels)
{
  // Records, in creation order: the left Biquad and BASS one-pole, the right
  // ones, then the two drive stages (each making its own four records).
  hiCutL = std::make_unique<Biquad>();
  loCutL = std::make_unique<Biquad>();
  preShelfL = std::make_unique<Biquad>();
  midL = std::make_unique<Biquad>();
  trebleL = std::make_unique<Biquad>();
  bassL = std::make_unique<OnePole>();
  hiCutR = std::make_unique<Biquad>();
  loCutR = std::make_unique<Biquad>();
  preShelfR = std::make_unique<Biquad>();
  midR = std::make_unique<Biquad>();
  trebleR = std::make_unique<Biquad>();
  bassR = std::make_unique<OnePole>();
  tdsgL = std::make_unique<TDSG>();
  tdsgR = std::make_unique<TDSG>();

  // Starting rate, silence gate and input filters.
  sampleRate = GetSampleRate();
  holdTime = 0.002;
  RearmGate();
  DesignInputShelf();
  loCutHz = 270.0;
  DesignLowCut();
  hiCutHz = 1525.0;
  DesignHighCut();

  // Starting drive and tone settings: the values the parameter handler
  // derives from a knob at 5, QUALITY at 0 and POWER on.
  drive = 1251.0;
  quality = 0.0;
  SetupDriveStages();
  bassHz = 138.5786437626905;
  DesignBass();
  midHz = 600.0;
  midDb = -9.06834660170171;
  DesignMid();
  treble = 0.5;
  DesignTreble();
  volume = 0.5;
  power = true;

  // Parameters, in index order. Knobs run 0 to 10 in steps of 0.1.
  struct Knob {
    const char* name;
    double defaultValue;
  };
  static constexpr Knob kKnobs[] = {
      {"LOW CUT", 0.0}, {"HIGH CUT", 10.0}, {"DRIVE", 5.0},  {"BASS", 5.0},    {"MID", 5.0},
      {"MID FREQ", 5.0}, {"TREBLE", 5.0},  {"VOLUME", 5.0}, {"QUALITY", 0.0},
  };
  for (int i = 0; i < kPower; ++i) GetParam(i)->InitDouble(kKnobs[i].name, kKnobs[i].defaultValue, 0.0, 10.0, 0.1, "", "");
  GetParam(kPower)->InitBool("POWER", true, "", "");

  // Editor: 800 by 130 with the bundle's bitmaps; the background, the power
  // switch and the nine knobs in parameter order, then handed to the
  // framework, which gives every control its parameter's default. A bitmap
  // that cannot be loaded leaves its control out.
  {
    static constexpr int kKnobX[kPower] = {34, 108, 181, 253, 326, 399, 472, 545, 618};
    static constexpr const char* kKnobFiles[kPower] = {
        "resources/img/Knob1.png", "resources/img/Knob2.png", "resources/img/Knob3.png",
        "resources/img/Knob4.png", "resources/img/Knob5.png", "resources/img/Knob6.png",
        "resources/img/Knob7.png", "resources/img/Knob8.png", "resources/img/Knob9.png"};
    auto gui = std::make_unique<IGraphicsMac>(this, 800, 130, 0);
    gui->SetBundleID(info::kBundleID);
    gui->AttachBackground(101, "resources/img/Back.png");
    const IBitmap power = gui->LoadIBitmap(102, "resources/img/Power.png", 2, false);
    if (power.IsLoaded()) gui->AttachControl(new ISwitchControl(this, 711, 43, kPower, power));
    for (int i = 0; i < kPower; ++i) {
      const IBitmap knob = gui->LoadIBitmap(103 + i, kKnobFiles[i], 91, false);
      if (knob.IsLoaded()) gui->AttachControl(new IKnobMultiControl(this, kKnobX[i], 31, i, knob, kVertical, 4.0));
    }
    AttachGraphics(gui.release());
  }

  // Factory preset, last: the parameters still hold their defaults.
  MakeDefaultPreset("-", 1);
}

// Records go in their creation order; the drive stages release their own
// up, down, outState and dc before themselves. The base follows.
Brindlemoor::~Brindlemoor()
{
  hiCutL.reset();
  loCutL.reset();
  preShelfL.reset();
  midL.reset();
  trebleL.reset();
  bassL.reset();
  hiCutR.reset();
  loCutR.reset();
  preShelfR.reset();
  midR.reset();
  trebleR.reset();
  bassR.reset();
  tdsgL.reset();
  tdsgR.reset();
}

#include "host/RenderJob.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "host/AtomicFile.h"
#include "host/AudioSource.h"
#include "host/Component.h"
#include "host/DemoSynth.h"
#include "host/FileIdentity.h"
#include "host/OutputTarget.h"
#include "host/HostError.h"
#include "host/Interrupt.h"
#include "host/OversamplingFactor.h"
#include "host/ParamLookup.h"
#include "host/StandardStreams.h"
#include "host/StateFile.h"
#include "host/WavFile.h"

namespace bmhost {

namespace {

void CheckOptions(const RenderOptions& o) {
  if (o.block < 1 || o.block > kMaxBlock)
    throw HostError(ExitCode::kUsage, "--block must be between 1 and " + std::to_string(kMaxBlock) + ", got " +
                                          std::to_string(o.block));
  if (o.input.empty() && (o.demoRate < kMinRate || o.demoRate > kMaxRate))
    throw HostError(ExitCode::kUsage, "--rate must be between " + std::to_string(kMinRate) + " and " +
                                          std::to_string(kMaxRate) + " Hz, got " + std::to_string(o.demoRate));
  if (o.output.empty()) throw HostError(ExitCode::kUsage, "no output file given (-o OUT.wav)");
}

// Nothing written may be a file read or another file written. The files read
// are compared as they were opened, the outputs as the kernel resolved them,
// so that no spelling of a name (links, hard links, "..", other mounts of a
// folder, /dev/fd/N) gets past.
void CheckOutputs(const RenderOptions& o, const std::optional<FileId>& input, const StateFile* stateIn,
                  const OutputTarget& out, const OutputTarget* stateOut) {
  if (input && out.Is(*input))
    throw HostError(ExitCode::kUsage,
                    "-o names the input file '" + o.input + "'; give the output a file of its own");
  if (input && stateOut && stateOut->Is(*input))
    throw HostError(ExitCode::kUsage,
                    "--save-state names the input file '" + o.input + "'; give the state a file of its own");
  if (stateIn && out.Is(stateIn->id))
    throw HostError(ExitCode::kUsage,
                    "-o names the --state file '" + o.stateIn + "'; give the output a file of its own");
  if (stateOut && stateOut->SameAs(out))
    throw HostError(ExitCode::kUsage, "--save-state names the output file '" + o.output +
                                          "'; give the state a file of its own");
}

std::unique_ptr<AudioSource> OpenSource(const RenderOptions& o, std::optional<FileId>* id) {
  if (o.input.empty()) return std::make_unique<BufferSource>(SynthesizeDemo(o.demoRate), o.demoRate);
  auto reader = std::make_unique<WavReader>(o.input);
  *id = reader->Id();
  if (reader->Channels() != 1 && reader->Channels() != 2)
    throw HostError(ExitCode::kInput, "input file '" + o.input + "' has " + std::to_string(reader->Channels()) +
                                          " channels; only mono and stereo are supported");
  if (reader->SampleRate() < kMinRate || reader->SampleRate() > kMaxRate)
    throw HostError(ExitCode::kInput, "input file '" + o.input + "' has a sample rate of " +
                                          std::to_string(reader->SampleRate()) + " Hz; supported are " +
                                          std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) + " Hz");
  return reader;
}

// Planar buffers of one block.
struct Block {
  Block(int channels, int frames)
      : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames))) {
    for (auto& ch : data) ptr.push_back(ch.data());
  }
  std::vector<std::vector<float>> data;  // samples per channel
  std::vector<float*> ptr;               // channel pointers for the calls
};

// The QUALITY value the component ends with, exactly as it holds it when its
// saved state carries every parameter value; else as the parameter request reads it.
double QualityValue(AUHost& host, const ParamTable& table, const ParamEntry& quality) {
  const PlistHandle state = CurrentState(host);
  const auto& entries = table.Entries();
  bool idsAreIndices = true;
  for (size_t i = 0; i < entries.size(); ++i) idsAreIndices = idsAreIndices && entries[i].id == i;
  if (idsAreIndices)
    if (auto v = StateParamValue(static_cast<plist_t>(state.get()), quality.id, entries.size())) return *v;
  AudioUnitParameterValue value = 0.0f;
  Require(host.GetParameter(quality.id, &value), "report QUALITY");
  return value;
}

}  // namespace

RenderOutcome RunRender(const RenderOptions& o) {
  CheckOptions(o);

  // Everything that can be refused is checked before any file is written. The
  // files read are opened (and the state read) first, each once; then the
  // outputs are worked out and compared with them.
  std::optional<FileId> inputId;
  std::unique_ptr<AudioSource> source = OpenSource(o, &inputId);
  std::optional<StateFile> stateIn;
  if (!o.stateIn.empty()) stateIn = ReadStateFile(o.stateIn);
  OutputTarget outTarget = OutputTarget::Resolve(o.output);
  std::optional<OutputTarget> stateTarget;
  if (!o.stateOut.empty()) stateTarget = OutputTarget::Resolve(o.stateOut);
  CheckOutputs(o, inputId, stateIn ? &*stateIn : nullptr, outTarget, stateTarget ? &*stateTarget : nullptr);
  const bool wroteStandardOutput = outTarget.IsStandardOutput() || (stateTarget && stateTarget->IsStandardOutput());
  // The summary goes to standard output when no output does: one that cannot
  // take it (closed when the run started) is refused before anything is written.
  if (!wroteStandardOutput) RequireWritableStandardDescriptor(STDOUT_FILENO);

  const int channels = source->Channels();
  const int rate = source->SampleRate();

  OpenComponent component = OpenComponentAt(o.component);
  AUHost& host = *component.host;
  const ParamTable table = ReadParamTable(host);
  const std::vector<ParamAssignment> assignments = table.Resolve(o.settings);

  const uint32_t nch = static_cast<uint32_t>(channels);
  Require(host.SetChannels(nch, nch, rate),
          "take " + std::to_string(channels) + " channel" + (channels == 1 ? "" : "s") + " in and out");
  Require(host.SetMaximumFramesPerSlice(static_cast<uint32_t>(o.block)),
          "take blocks of " + std::to_string(o.block) + " frames");
  Require(host.SetSampleRate(rate), "run at " + std::to_string(rate) + " Hz");
  Require(host.Initialize(), "initialise");
  if (stateIn) RestoreStateFile(host, *stateIn);
  ApplySettings(host, assignments);
  if (o.offline) Require(host.SetOfflineRender(true), "render offline");

  RenderSummary summary;
  summary.inputName = o.input.empty() ? "demo" : o.input;
  summary.outputName = o.output;
  summary.channels = channels;
  summary.sampleRate = rate;
  summary.offline = o.offline;

  // Both files are opened before rendering, so that a folder that cannot take
  // them is reported at once; they take their places only at the end.
  AtomicFile outFile(std::move(outTarget));
  std::unique_ptr<AtomicFile> stateFile;
  if (stateTarget) stateFile = std::make_unique<AtomicFile>(std::move(*stateTarget));
  WavWriter writer(outFile, channels, rate);
  Block in(channels, o.block), out(channels, o.block);
  ProgressBar progress(stderr, o.showProgress, source->Frames());
  const auto start = std::chrono::steady_clock::now();
  int64_t done = 0;
  progress.Update(0);
  for (;;) {
    if (InterruptRequested())
      throw HostError(ExitCode::kInterrupted, "interrupted; '" + o.output + "' left as it was");
    const int n = source->Read(in.ptr.data(), o.block);
    if (n == 0) break;
    for (int c = 0; c < channels; ++c) summary.input.Add(in.ptr[c], static_cast<size_t>(n));
    Require(host.Render(in.ptr.data(), nch, out.ptr.data(), nch, static_cast<uint32_t>(n)),
            "render frames " + std::to_string(done) + " to " + std::to_string(done + n));
    for (int c = 0; c < channels; ++c) summary.output.Add(out.ptr[c], static_cast<size_t>(n));
    writer.Write(out.ptr.data(), n);
    done += n;
    progress.Update(done);
  }
  // A read that an interrupt ended looks like the end of the input.
  if (InterruptRequested())
    throw HostError(ExitCode::kInterrupted, "interrupted; '" + o.output + "' left as it was");
  writer.Close();
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  summary.frames = done;
  progress.Clear();

  // Both files are complete before either takes its place, so that a failure
  // leaves both as they were.
  if (stateFile) stateFile->Write(StateXml(host));

  if (const ParamEntry* quality = table.TryFind("QUALITY")) {
    summary.quality = QualityValue(host, table, *quality);
    summary.factor = OversamplingFactor(rate, summary.quality, o.offline);
  }

  CommitTogether({&outFile, stateFile.get()});
  return RenderOutcome{summary, wroteStandardOutput};
}

}  // namespace bmhost

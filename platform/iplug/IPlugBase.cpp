/*
 * Implements the format-independent plug-in base. The constructor copies the names into fixed
 * buffers and sizes the parameter and preset lists. It also parses the channel-configuration text,
 * and the largest counts found set how many connection flags exist. Parameter values travel as
 * doubles through SerializeParams into ByteChunks, which back both presets and saved state.
 * UnserializeParams validates a whole block before storing it, then notifies and redraws. mMutex
 * is held for GUI changes, resets, preset restores and both serialisation directions; it is
 * re-entrant, so these may nest.
 */
#include "platform/iplug/IPlugBase.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
// Cuts src to dstSize-1 bytes and always terminates it when dstSize is above 0; a null src gives
// an empty string.
void CopyField(char* dst, std::size_t dstSize, const char* src) {
  std::snprintf(dst, dstSize, "%s", src ? src : "");
}

// Reads a decimal count as "%d" would (leading blanks, optional sign,
// digits) from *pos; 0 and false when there is none or it does not fit.
bool ReadCount(const char*& pos, int* pCount) {
  char* end = nullptr;
  errno = 0;
  // strtol skips leading blanks and takes a sign, so " -3" reads as -3 and leaves pos just after
  // the 3.
  const long v = std::strtol(pos, &end, 10);
  if (end == pos) {
    *pCount = 0;
    return false;
  }
  // pos moves past an out-of-range number too, so a '-' after it is still seen and the second
  // count is read.
  pos = end;
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
    *pCount = 0;
    return true;
  }
  *pCount = static_cast<int>(v);
  return true;
}

// One configuration, "%d-%d": an unreadable count is 0; negative counts
// describe no channels and are read as 0 as well.
IPlugBase::ChannelIO ParseChannelIO(const std::string& piece) {
  IPlugBase::ChannelIO io{0, 0};
  const char* pos = piece.c_str();
  // Worked: "2-4" gives (2, 4); "2" has no '-' and gives (2, 0); "-1-2" reads -1 and then 2, and
  // becomes (0, 2) below.
  if (ReadCount(pos, &io.mIn) && *pos == '-') {
    ++pos;
    ReadCount(pos, &io.mOut);
  }
  if (io.mIn < 0) io.mIn = 0;
  if (io.mOut < 0) io.mOut = 0;
  return io;
}
}  // namespace

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst)
    : mVersion(vendorVersion),
      mUniqueID(uniqueID),
      mMfrID(mfrID),
      mLatency(latency),
      mDoesMIDI(plugDoesMidi),
      mStateChunks(plugDoesChunks),
      mIsInst(plugIsInst) {
  CopyField(mEffectName, sizeof(mEffectName), effectName);
  CopyField(mProductName, sizeof(mProductName), productName);
  CopyField(mMfrName, sizeof(mMfrName), mfrName);

  // A zero or negative nParams gives no parameters.
  mParams.resize(nParams > 0 ? static_cast<std::size_t>(nParams) : 0);

  if (nPresets > 0) {
    mPresets.resize(static_cast<std::size_t>(nPresets));
    // Every slot starts unfilled under the name "empty"; MakeDefaultPreset fills slots and
    // PruneUninitializedPresets drops the ones left.
    for (IPreset& p : mPresets) CopyField(p.mName, sizeof(p.mName), "empty");
  }

  // Configurations are separated by single spaces; each space starts a new
  // piece, so doubled or trailing spaces give (0, 0) pieces.
  int maxIn = 0, maxOut = 0;
  if (channelIOStr) {
    const char* s = channelIOStr;
    for (;;) {
      const char* space = std::strchr(s, ' ');
      // The piece stops before the space; the last piece is the rest of the string. Worked: "1-1
      // 2-2" gives "1-1" and "2-2", and "1-1 " gives "1-1" and "".
      const std::string piece = space ? std::string(s, static_cast<std::size_t>(space - s)) : std::string(s);
      const ChannelIO io = ParseChannelIO(piece);
      mChannelIO.push_back(io);
      if (io.mIn > maxIn) maxIn = io.mIn;
      if (io.mOut > maxOut) maxOut = io.mOut;
      if (!space) break;
      s = space + 1;
    }
  }
  // Flags are sized to the largest counts over all configurations, so "1-1 2-2" gives two input
  // and two output channels, all unconnected; NInChannels and NOutChannels are these sizes.
  mInChannelConnected.assign(static_cast<std::size_t>(maxIn), false);
  mOutChannelConnected.assign(static_cast<std::size_t>(maxOut), false);
}

IPlugBase::~IPlugBase() { DeleteGraphics(); }

void IPlugBase::Reset() {}

void IPlugBase::OnParamChange(int paramIdx) { (void)paramIdx; }

// Output channel i gets input channel i; outputs without an input are
// cleared. In-place buffers are allowed.
template <typename Sample>
void IPlugBase::PassThrough(Sample** inputs, Sample** outputs, int nFrames) const {
  if (!outputs || nFrames <= 0) return;
  // Worked: 512 float frames make 2048 bytes per channel.
  const std::size_t bytes = static_cast<std::size_t>(nFrames) * sizeof(Sample);
  for (int i = 0; i < NOutChannels(); ++i) {
    if (!outputs[i]) continue;
    if (inputs && i < NInChannels() && inputs[i]) {
      // memmove tolerates overlapping buffers; identical pointers need no copy.
      if (inputs[i] != outputs[i]) std::memmove(outputs[i], inputs[i], bytes);
    } else {
      // Worked: with 2 inputs and 4 outputs, outputs 2 and 3 are zeroed.
      std::memset(outputs[i], 0, bytes);
    }
  }
}

void IPlugBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  PassThrough(inputs, outputs, nFrames);
}

void IPlugBase::ProcessSingleReplacing(float** inputs, float** outputs, int nFrames) {
  PassThrough(inputs, outputs, nFrames);
}

bool IPlugBase::MidiNoteName(int noteNumber, char* noteName) {
  (void)noteNumber;
  if (noteName) *noteName = '\0';
  return false;
}

bool IPlugBase::CompareState(const unsigned char* incomingState, int startPos) {
  if (!incomingState || startPos < 0) return false;
  ByteChunk mine;
  // Serialises the current values into a fresh chunk and compares its bytes with the incoming ones
  // from startPos; with no parameters the chunk is empty and counts as equal.
  if (!SerializeParams(&mine)) return false;
  return mine.Size() == 0 ||
         std::memcmp(incomingState + startPos, mine.GetData(), static_cast<std::size_t>(mine.Size())) == 0;
}

void IPlugBase::GetTimeSig(int* pNum, int* pDenom) {
  if (pNum) *pNum = 0;
  if (pDenom) *pDenom = 0;
}

void IPlugBase::SetParameterFromGUI(int idx, double normalizedValue) {
  WDL_MutexLock lock(&mMutex);
  IParam* param = GetParam(idx);
  // When SetNormalized reports false, neither the host nor OnParamChange hears of the change.
  if (!param || !param->SetNormalized(normalizedValue)) return;
  InformHostOfParamChange(idx, normalizedValue);
  OnParamChange(idx);
}

void IPlugBase::SetBlockSize(int blockSize) {
  if (blockSize > 0) mBlockSize = blockSize;
}

bool IPlugBase::SetSampleRate(double sampleRate) {
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // along with 0, negatives and infinity.
  if (!(sampleRate > 0.0 && sampleRate <= kMaxSampleRate)) return false;
  mSampleRate = sampleRate;
  return true;
}

IParam* IPlugBase::GetParam(int idx) {
  return idx >= 0 && idx < NParams() ? &mParams[static_cast<std::size_t>(idx)] : nullptr;
}

const IParam* IPlugBase::GetParam(int idx) const {
  return idx >= 0 && idx < NParams() ? &mParams[static_cast<std::size_t>(idx)] : nullptr;
}

void IPlugBase::OnParamReset() {
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
}

void IPlugBase::MakeDefaultPreset(const char* name, int nPresets) {
  // Each pass searches from the front for the first unfilled slot, so slots fill in list order.
  for (int n = 0; n < nPresets; ++n) {
    IPreset* slot = nullptr;
    for (IPreset& p : mPresets) {
      if (!p.mInitialized) {
        slot = &p;
        break;
      }
    }
    if (!slot) return;  // every slot is filled
    slot->mChunk.Clear();
    // A preset that cannot be recorded fails the caller, the constructor,
    // like every other allocation there; the slot stays unfilled.
    if (!SerializeParams(&slot->mChunk)) throw std::bad_alloc();
    slot->mInitialized = true;
    CopyField(slot->mName, sizeof(slot->mName), name ? name : "Default");
  }
}

void IPlugBase::PruneUninitializedPresets() {
  // Erasing shifts later slots down, so indexes change after pruning; a current index now past the
  // end falls back to 0.
  std::erase_if(mPresets, [](const IPreset& p) { return !p.mInitialized; });
  if (mCurrentPresetIdx >= NPresets()) mCurrentPresetIdx = 0;
}

bool IPlugBase::RestorePreset(int idx) {
  // The lock spans the read and the index change; UnserializeParams takes the same re-entrant lock
  // again.
  WDL_MutexLock lock(&mMutex);
  if (idx < 0 || idx >= NPresets()) return false;
  IPreset& preset = mPresets[static_cast<std::size_t>(idx)];
  // A failed read leaves the values and the current index as they were, because UnserializeParams
  // validates before storing.
  if (!preset.mInitialized || UnserializeParams(&preset.mChunk, 0) < 0) return false;
  mCurrentPresetIdx = idx;
  PresetsChangedByHost();
  return true;
}

bool IPlugBase::RestorePreset(const char* name) {
  if (!name) return false;
  for (int i = 0; i < NPresets(); ++i) {
    const IPreset& p = mPresets[static_cast<std::size_t>(i)];
    // With duplicate names the first filled slot wins; the index overload takes the lock.
    if (p.mInitialized && std::strcmp(p.mName, name) == 0) return RestorePreset(i);
  }
  return false;
}

const char* IPlugBase::GetPresetName(int idx) const {
  return idx >= 0 && idx < NPresets() ? mPresets[static_cast<std::size_t>(idx)].mName : "";
}

const IPlugBase::IPreset* IPlugBase::GetPreset(int idx) const {
  return idx >= 0 && idx < NPresets() ? &mPresets[static_cast<std::size_t>(idx)] : nullptr;
}

bool IPlugBase::SerializeParams(ByteChunk* pChunk) {
  if (!pChunk) return false;
  WDL_MutexLock lock(&mMutex);
  // Kept to undo a partial append; with 3 parameters a success adds 24 bytes.
  const int oldSize = pChunk->Size();
  for (const IParam& p : mParams) {
    if (pChunk->PutDouble(p.Value()) < 0) {
      pChunk->Resize(oldSize);  // shrinking needs no memory
      return false;
    }
  }
  return true;
}

bool IPlugBase::ParamsChunkIsValid(const ByteChunk& chunk, int startPos) const {
  // Each read starts where the last ended. Worked: 3 parameters from startPos 8 need a chunk of at
  // least 32 bytes.
  int pos = startPos;
  for (int i = 0; i < NParams(); ++i) {
    double v = 0.0;
    pos = chunk.GetDouble(&v, pos);
    if (pos < 0 || !IParam::IsValidValue(v)) return false;
  }
  return true;
}

// Checks the whole block first so that a short or corrupt chunk changes
// nothing; then stores, notifies in index order and redraws.
int IPlugBase::UnserializeParams(ByteChunk* pChunk, int startPos) {
  // Validation runs before the lock is taken; once it passes, every GetDouble below succeeds.
  if (!pChunk || !ParamsChunkIsValid(*pChunk, startPos)) return -1;
  WDL_MutexLock lock(&mMutex);
  int pos = startPos;
  for (IParam& p : mParams) {
    double v = 0.0;
    pos = pChunk->GetDouble(&v, pos);
    p.Set(v);  // clamped to the range
  }
  // Notifications come only after every value is stored, so a hook reading another parameter
  // already sees the new block.
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
  RedrawParamControls();
  // Worked: 3 parameters read from 8 return 32.
  return pos;
}

bool IPlugBase::GetChannelIO(int idx, int* pNIn, int* pNOut) const {
  if (idx < 0 || idx >= NChannelIO()) return false;
  const ChannelIO& io = mChannelIO[static_cast<std::size_t>(idx)];
  if (pNIn) *pNIn = io.mIn;
  if (pNOut) *pNOut = io.mOut;
  return true;
}

bool IPlugBase::LegalIO(int nIn, int nOut) const {
  for (const ChannelIO& io : mChannelIO) {
    // Any negative count matches. Worked: LegalIO(-1, 2) is true when some configuration has 2
    // outputs.
    if ((nIn < 0 || nIn == io.mIn) && (nOut < 0 || nOut == io.mOut)) return true;
  }
  return false;
}

namespace {
void SetConnections(std::vector<bool>& flags, int idx, int n, bool connected) {
  const int size = static_cast<int>(flags.size());
  // A negative start clips the front. Worked: idx -2 and n 5 mark channels 0..2; n of 0 or less
  // marks none, and the loop stops at the last channel.
  if (idx < 0) {
    n += idx;
    idx = 0;
  }
  for (int i = idx; i < size && i - idx < n; ++i) flags[static_cast<std::size_t>(i)] = connected;
}

int CountConnected(const std::vector<bool>& flags) {
  int n = 0;
  for (bool f : flags) n += f ? 1 : 0;
  return n;
}
}  // namespace

void IPlugBase::SetInputChannelConnections(int idx, int n, bool connected) {
  SetConnections(mInChannelConnected, idx, n, connected);
}

void IPlugBase::SetOutputChannelConnections(int idx, int n, bool connected) {
  SetConnections(mOutChannelConnected, idx, n, connected);
}

bool IPlugBase::IsInChannelConnected(int chIdx) const {
  // Indexes outside the channels read as unconnected.
  return chIdx >= 0 && chIdx < NInChannels() && mInChannelConnected[static_cast<std::size_t>(chIdx)];
}

bool IPlugBase::IsOutChannelConnected(int chIdx) const {
  return chIdx >= 0 && chIdx < NOutChannels() && mOutChannelConnected[static_cast<std::size_t>(chIdx)];
}

int IPlugBase::NInChansConnected() const { return CountConnected(mInChannelConnected); }

int IPlugBase::NOutChansConnected() const { return CountConnected(mOutChannelConnected); }

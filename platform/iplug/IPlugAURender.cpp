// IPlugAU: the render path. Runs under the instance lock (the dispatcher
// holds it); allocates nothing: every buffer is sized beforehand by
// AllocateBuffers, at construction and when the maximum frames per slice
// change. A render request is served whether or not the unit is initialised:
// before Initialize the plug-in processes with the state its constructor set.

#include <algorithm>
#include <cstring>

#include "platform/audiounit/AudioUnitCalls.h"
#include "platform/iplug/IPlugAU.h"

bool IPlugAU::AllocateBuffers(int maxFrames) {
  const int64_t nIn = NInChannels();
  const int64_t nOut = NOutChannels();
  const int64_t frames = maxFrames;
  const int64_t sizes[4] = {nIn * frames * 4, nOut * frames * 4, nIn * frames * 8, nOut * frames * 8};
  WDL_HeapBuf* bufs[4] = {&mInFloat, &mOutFloat, &mInDouble, &mOutDouble};
  bool ok = maxFrames > 0;
  for (int i = 0; i < 4 && ok; ++i) {
    if (sizes[i] > WDL_HeapBuf::kMaxSize) {
      ok = false;
      break;
    }
    // Never shrink here: on a later failure every buffer still holds the old stride.
    const int want = static_cast<int>(std::max<int64_t>(sizes[i], bufs[i]->GetSize()));
    bufs[i]->Resize(want, false);
    ok = bufs[i]->GetSize() == want;
  }
  if (ok) mBufferFrames = maxFrames;
  // A resize may have moved a buffer, so the channel pointers are set again in every case.
  auto* inD = static_cast<double*>(mInDouble.Get());
  auto* outD = static_cast<double*>(mOutDouble.Get());
  for (size_t ch = 0; ch < mInPtrs.size(); ++ch) mInPtrs[ch] = inD ? inD + ch * static_cast<size_t>(mBufferFrames) : nullptr;
  for (size_t ch = 0; ch < mOutPtrs.size(); ++ch)
    mOutPtrs[ch] = outD ? outD + ch * static_cast<size_t>(mBufferFrames) : nullptr;
  mPulledValid = false;
  return ok;
}

// Fills mPulled with nFrames of input from the render callback or the
// upstream unit, unless it already holds the input for this time stamp.
OSStatus IPlugAU::PullInput(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                            uint32_t nFrames) {
  const bool stamped = (inTimeStamp->mFlags & kAudioTimeStampSampleTimeValid) != 0;
  if (mPulledValid && stamped && inTimeStamp->mSampleTime == mPulledSampleTime && nFrames == mPulledFrames)
    return noErr;
  mPulledValid = false;
  if (!HasInputSource()) return kAudioUnitErr_NoConnection;

  const uint32_t nIn = static_cast<uint32_t>(
      std::min({InputFormatChannels(), NInChannels(), static_cast<int>(kAudioBufferListCapacity)}));
  auto* inF = static_cast<float*>(mInFloat.Get());
  mPulled.mNumberBuffers = nIn;
  for (uint32_t ch = 0; ch < nIn; ++ch) {
    mPulled.mBuffers[ch].mNumberChannels = 1;
    mPulled.mBuffers[ch].mDataByteSize = nFrames * static_cast<uint32_t>(sizeof(float));
    mPulled.mBuffers[ch].mData = inF + ch * static_cast<size_t>(mBufferFrames);
  }
  const OSStatus r =
      mInput.callback.inputProc
          ? mInput.callback.inputProc(mInput.callback.inputProcRefCon, ioActionFlags, inTimeStamp, 0, nFrames, &mPulled)
          : AudioUnitRender(mInput.connection.sourceAudioUnit, ioActionFlags, inTimeStamp,
                            mInput.connection.sourceOutputNumber, nFrames, &mPulled);
  if (r != noErr) return r;
  // The source may answer with buffers of its own; each must hold the block.
  if (mPulled.mNumberBuffers != nIn) return kAudio_ParamError;
  for (uint32_t ch = 0; ch < nIn; ++ch) {
    const AudioBuffer& b = mPulled.mBuffers[ch];
    if (!b.mData || b.mDataByteSize < nFrames * sizeof(float)) return kAudio_ParamError;
  }
  mPulledValid = stamped;
  mPulledSampleTime = inTimeStamp->mSampleTime;
  mPulledFrames = nFrames;
  return noErr;
}

// One render call, in this order: checks, pre-render notifications, input
// pull, then either the bypass copy or 32-to-64-bit conversion, the plug-in's
// block (always NInChannels() inputs and NOutChannels() outputs) and
// conversion back, then post-render notifications.
OSStatus IPlugAU::RenderProc(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                             uint32_t inOutputBusNumber, uint32_t inNumberFrames, AudioBufferList* ioData) {
  if (!inTimeStamp || !ioData) return kAudio_ParamError;
  if (inOutputBusNumber != 0) return kAudioUnitErr_InvalidElement;
  if (inNumberFrames > static_cast<uint32_t>(GetBlockSize()) ||
      inNumberFrames > static_cast<uint32_t>(mBufferFrames))
    return kAudioUnitErr_TooManyFramesToProcess;
  const uint32_t nOut = ioData->mNumberBuffers;
  if (nOut < 1 || nOut > static_cast<uint32_t>(NOutChannels()) || nOut > kAudioBufferListCapacity)
    return kAudio_ParamError;

  const uint32_t bytes = inNumberFrames * static_cast<uint32_t>(sizeof(float));
  auto* outF = static_cast<float*>(mOutFloat.Get());
  for (uint32_t ch = 0; ch < nOut; ++ch) {
    AudioBuffer& b = ioData->mBuffers[ch];
    if (!b.mData) {  // the host asks for the unit's own buffer
      b.mData = outF + ch * static_cast<size_t>(mBufferFrames);
      b.mDataByteSize = bytes;
    } else if (b.mDataByteSize < bytes) {
      return kAudio_ParamError;
    }
  }

  AudioUnitRenderActionFlags flags = ioActionFlags ? *ioActionFlags : 0;
  for (size_t i = 0; i < mRenderNotify.size(); ++i) {
    AudioUnitRenderActionFlags pre = flags | kAudioUnitRenderAction_PreRender;
    mRenderNotify[i].proc(mRenderNotify[i].refCon, &pre, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
  }

  const OSStatus pulled = PullInput(&flags, inTimeStamp, inNumberFrames);
  if (pulled != noErr) return pulled;
  const uint32_t nIn = mPulled.mNumberBuffers;
  const int n = static_cast<int>(inNumberFrames);

  if (mBypassed) {
    // Output channel ch takes input channel ch unchanged; an output without an input is silent.
    for (uint32_t ch = 0; ch < nOut; ++ch) {
      auto* dst = static_cast<float*>(ioData->mBuffers[ch].mData);
      if (ch < nIn)
        std::memmove(dst, mPulled.mBuffers[ch].mData, bytes);
      else
        std::memset(dst, 0, bytes);
    }
  } else {
    // The plug-in always sees all of its channels; those the host does not feed are silent.
    for (size_t ch = 0; ch < mInPtrs.size(); ++ch) {
      double* d = mInPtrs[ch];
      if (ch < nIn) {
        const auto* s = static_cast<const float*>(mPulled.mBuffers[ch].mData);
        for (int i = 0; i < n; ++i) d[i] = static_cast<double>(s[i]);
      } else {
        std::fill(d, d + n, 0.0);
      }
    }
    ProcessDoubleReplacing(mInPtrs.data(), mOutPtrs.data(), n);
    for (uint32_t ch = 0; ch < nOut; ++ch) {
      auto* dst = static_cast<float*>(ioData->mBuffers[ch].mData);
      const double* s = mOutPtrs[ch];
      for (int i = 0; i < n; ++i) dst[i] = static_cast<float>(s[i]);
    }
  }

  for (size_t i = 0; i < mRenderNotify.size(); ++i) {
    AudioUnitRenderActionFlags post = flags | kAudioUnitRenderAction_PostRender;
    mRenderNotify[i].proc(mRenderNotify[i].refCon, &post, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
  }
  if (ioActionFlags) *ioActionFlags = flags;
  return noErr;
}

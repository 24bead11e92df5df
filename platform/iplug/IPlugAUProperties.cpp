// IPlugAU: the properties a host reads and sets, and the saved state.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audiounit/AUStrings.h"
#include "platform/audiounit/ComponentRegistration.h"
#include "platform/audiounit/ComponentServices.h"
#include "platform/iplug/IPlugAU.h"
#include "platform/state/ClassInfo.h"

namespace {

// SetClassInfo passes NParams() times this to ReadClassInfo as the required size of the saved
// "data" entry: with 4 parameters, 32 bytes.
constexpr int kBytesPerParam = 8;  // one little-endian double per parameter in the saved state
// Largest maximum-frames-per-slice accepted.
constexpr uint32_t kMaxFramesLimit = 1u << 20;

// The bundle this module was loaded from, when it declares bundleID: the one
// the host handed over with the open instances, or, when it handed over
// none, the bundle that holds this module's library, by its Info.plist.
const char sModuleAnchor = 0;
bool LocateOwnBundle(const char* bundleID, WDL_String* outPath) {
  // A null or empty identifier fails before any search.
  if (!bundleID || !*bundleID) return false;
  std::string path, identifier;
  // The bundle reported with the open instances wins; only when there is none does the search fall
  // back to the library's own bundle and the identifier its registration declares.
  if (!FindInstanceBundle(&path, &identifier)) {
    ComponentRegistration reg;
    // The address of sModuleAnchor, a variable of this module, is what the module lookup is given;
    // failing to locate the bundle or to read its registration gives false.
    if (!LocateModuleBundle(&sModuleAnchor, &path) || !ReadComponentRegistration(path, &reg, nullptr)) return false;
    identifier = reg.bundleIdentifier;
  }
  // Byte-wise comparison, so the identifier must match exactly, case included, whichever source
  // supplied it.
  if (identifier != bundleID) return false;
  outPath->Set(path.c_str());
  // True only when the stored length equals the path's length, so a truncated path is never
  // reported as found.
  return outPath->GetLength() == static_cast<int>(path.size());
}

// What a saved state is identified by: the version and the codes the
// instance was registered with. False when the instance has no registration.
bool StateIdentity(ComponentInstance ci, int32_t version, ClassInfoIdentity* out) {
  // On failure GetClassInfo and SetClassInfo both answer badComponentInstance.
  ComponentDescription cd{};
  if (GetComponentInfo(ci, &cd) != noErr) return false;
  *out = {version, cd.componentType, cd.componentSubType, cd.componentManufacturer};
  return true;
}

// Read and Write copy through memcpy, so host buffers need no particular alignment for T.
template <class T>
T Read(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Write(void* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

bool IPlugAU::LocateBundle(const char* bundleID, WDL_String* outPath) {
  // A set hook replaces the built-in search entirely; its false is final.
  if (EditorHooks().locateBundle) return EditorHooks().locateBundle(bundleID, outPath);
  return LocateOwnBundle(bundleID, outPath);
}

// Answers one property. For each: the scope and element it is read on, its
// size, whether it may be set, and (with pData) its value.
OSStatus IPlugAU::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              uint32_t* pDataSize, bool* pWritable, void* pData) {
  *pWritable = false;
  // Size and writability are set before pData is checked, so a call with null pData, as
  // SetProperty makes, learns both without touching data. Only cases that set *pWritable can be
  // set; unlisted properties give InvalidProperty.
  switch (id) {
    case kAudioUnitProperty_ClassInfo:
      *pDataSize = sizeof(plist_t);
      *pWritable = true;
      return pData ? GetClassInfo(pData) : noErr;

    case kAudioUnitProperty_MakeConnection:
      // Scope is checked before element, so a wrong scope reports InvalidScope even for a wrong
      // element.
      if (scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
      if (element != 0) return kAudioUnitErr_InvalidElement;
      *pDataSize = sizeof(AudioUnitConnection);
      *pWritable = true;
      if (pData) Write(pData, mInput.connection);
      return noErr;

    case kAudioUnitProperty_SampleRate:
      *pDataSize = sizeof(double);
      *pWritable = true;
      if (pData) Write(pData, GetSampleRate());
      return noErr;

    case kAudioUnitProperty_ParameterList: {
      // A non-global scope yields an empty list rather than an error; with 3 parameters the ids
      // are 0, 1, 2.
      const uint32_t n = scope == kAudioUnitScope_Global ? static_cast<uint32_t>(NParams()) : 0;
      *pDataSize = n * sizeof(AudioUnitParameterID);
      if (pData)
        for (uint32_t i = 0; i < n; ++i)
          Write(static_cast<char*>(pData) + i * sizeof(AudioUnitParameterID), static_cast<AudioUnitParameterID>(i));
      return noErr;
    }

    case kAudioUnitProperty_ParameterInfo: {
      if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      // The element carries the parameter id; ParamForId rejects ids above INT32_MAX before asking
      // GetParam.
      const IParam* param = ParamForId(element);
      if (!param) return kAudioUnitErr_InvalidElement;
      *pDataSize = sizeof(AudioUnitParameterInfo);
      if (!pData) return noErr;
      AudioUnitParameterInfo info{};
      // snprintf cuts the name to the fixed field and terminates it; the string below carries the
      // full name.
      std::snprintf(info.name, sizeof info.name, "%s", param->GetNameForHost());
      // The CFNameRelease flag set below hands release of this string to the caller.
      info.cfNameString = AUStringCreate(param->GetNameForHost());
      if (!info.cfNameString) return kAudio_MemFullError;
      // Only boolean parameters report the Boolean unit; every other type is Generic.
      info.unit = param->Type() == IParam::kTypeBool ? kAudioUnitParameterUnit_Boolean : kAudioUnitParameterUnit_Generic;
      // Range and default are narrowed from double to the host's float type.
      info.minValue = static_cast<AudioUnitParameterValue>(param->GetMin());
      info.maxValue = static_cast<AudioUnitParameterValue>(param->GetMax());
      info.defaultValue = static_cast<AudioUnitParameterValue>(param->GetDefault());
      info.flags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable |
                   kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
      // Groups are not reported: no clump id is given.
      Write(pData, info);
      return noErr;
    }

    case kAudioUnitProperty_StreamFormat: {
      if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
      if (element != 0) return kAudioUnitErr_InvalidElement;
      *pDataSize = sizeof(AudioStreamBasicDescription);
      *pWritable = true;
      // The channel count is the one the host last set for that side, or the framework's count
      // until then.
      const int channels = scope == kAudioUnitScope_Input ? InputFormatChannels() : OutputFormatChannels();
      if (pData) Write(pData, CanonicalStreamFormat(GetSampleRate(), static_cast<uint32_t>(channels)));
      return noErr;
    }

    case kAudioUnitProperty_ElementCount: {
      uint32_t n;
      // Input and output report one element only when the plug-in has channels on that side: 0
      // inputs give 0 input elements.
      if (scope == kAudioUnitScope_Global) n = 1;
      else if (scope == kAudioUnitScope_Input) n = NInChannels() > 0 ? 1 : 0;
      else if (scope == kAudioUnitScope_Output) n = NOutChannels() > 0 ? 1 : 0;
      else return kAudioUnitErr_InvalidScope;
      *pDataSize = sizeof(uint32_t);
      if (pData) Write(pData, n);
      return noErr;
    }

    case kAudioUnitProperty_Latency:
      *pDataSize = sizeof(double);
      // Latency in seconds: 64 samples at 48000 Hz give about 0.00133.
      if (pData) Write(pData, static_cast<double>(GetLatency()) / GetSampleRate());
      return noErr;

    case kAudioUnitProperty_SupportedNumChannels: {
      // One entry per channel configuration, each count narrowed to int16_t.
      const int n = NChannelIO();
      *pDataSize = static_cast<uint32_t>(n) * sizeof(AUChannelInfo);
      if (pData) {
        for (int i = 0; i < n; ++i) {
          int nIn = 0, nOut = 0;
          GetChannelIO(i, &nIn, &nOut);
          const AUChannelInfo ci{static_cast<int16_t>(nIn), static_cast<int16_t>(nOut)};
          Write(static_cast<char*>(pData) + static_cast<size_t>(i) * sizeof(AUChannelInfo), ci);
        }
      }
      return noErr;
    }

    case kAudioUnitProperty_MaximumFramesPerSlice:
      *pDataSize = sizeof(uint32_t);
      *pWritable = true;
      // The maximum frames per slice is the block size.
      if (pData) Write(pData, static_cast<uint32_t>(GetBlockSize()));
      return noErr;

    case kAudioUnitProperty_ParameterValueStrings: {
      const IParam* param = ParamForId(element);
      if (!param) return kAudioUnitErr_InvalidElement;
      const int n = param->GetNDisplayTexts();
      // Parameters without display texts do not have this property at all.
      if (n == 0) return kAudioUnitErr_InvalidProperty;
      *pDataSize = sizeof(AUStringArray*);
      if (!pData) return noErr;
      std::vector<const char*> texts(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) texts[static_cast<size_t>(i)] = param->GetDisplayTextAtIdx(i);
      AUStringArray* list = AUStringArrayCreate(texts.data(), static_cast<uint32_t>(n));
      if (!list) return kAudio_MemFullError;
      Write(pData, list);
      return noErr;
    }

    case kAudioUnitProperty_GetUIComponentList: {
      // Without a GUI no view component is listed; the listed one uses the unique and manufacturer
      // IDs as its subtype and manufacturer.
      if (!GetGUI()) return kAudioUnitErr_InvalidProperty;
      *pDataSize = sizeof(ComponentDescription);
      if (pData) {
        const ComponentDescription cd{kAudioUnitCarbonViewComponentType, static_cast<OSType>(GetUniqueID()),
                                      static_cast<OSType>(GetMfrID()), 0, 0};
        Write(pData, cd);
      }
      return noErr;
    }

    case kAudioUnitProperty_BypassEffect:
      *pDataSize = sizeof(uint32_t);
      *pWritable = true;
      if (pData) Write(pData, static_cast<uint32_t>(mBypassed ? 1 : 0));
      return noErr;

    case kAudioUnitProperty_SetRenderCallback:
      if (scope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
      if (element != 0) return kAudioUnitErr_InvalidElement;
      *pDataSize = sizeof(AURenderCallbackStruct);
      *pWritable = true;
      if (pData) Write(pData, mInput.callback);
      return noErr;

    // Presets are numbered 0 to n-1; if any name cannot be made the whole array is released and
    // nothing is written.
    case kAudioUnitProperty_FactoryPresets: {
      *pDataSize = sizeof(AUPresetArray*);
      if (!pData) return noErr;
      const int n = NPresets();
      AUPresetArray* list = AUPresetArrayCreate(static_cast<uint32_t>(n));
      if (!list) return kAudio_MemFullError;
      for (int i = 0; i < n; ++i) {
        list->presets[i].presetNumber = i;
        list->presets[i].presetName = AUStringCreate(GetPresetName(i));
        if (!list->presets[i].presetName) {
          AUPresetArrayRelease(list);
          return kAudio_MemFullError;
        }
      }
      Write(pData, list);
      return noErr;
    }

    case kAudioUnitProperty_ElementName: {
      if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
      const int channels = scope == kAudioUnitScope_Input ? NInChannels() : NOutChannels();
      // Only element 0 on a side that has channels; the names are fixed.
      if (element != 0 || channels == 0) return kAudioUnitErr_InvalidElement;
      *pDataSize = sizeof(AUStringRef);
      if (!pData) return noErr;
      AUStringRef name = AUStringCreate(scope == kAudioUnitScope_Input ? "input" : "output");
      if (!name) return kAudio_MemFullError;
      Write(pData, name);
      return noErr;
    }

    case kAudioUnitProperty_CocoaUI: {
      if (!GetGUI()) return kAudioUnitErr_InvalidProperty;
      *pDataSize = sizeof(AudioUnitCocoaViewInfo);
      // A size query succeeds even when the bundle lookup below would fail.
      if (!pData) return noErr;
      WDL_String path;
      // The bundle path comes from the hook when set, else the built-in search; not found is
      // reported as InvalidProperty.
      if (!LocateBundle(mInstanceInfo.mBundleID.Get(), &path)) return kAudioUnitErr_InvalidProperty;
      AudioUnitCocoaViewInfo info{AUStringCreate(path.Get()),
                                  AUStringCreate(mInstanceInfo.mCocoaViewFactoryClassName.Get())};
      // If either string failed, both are released before the error, so nothing half-built reaches
      // the caller.
      if (!info.mCocoaAUViewBundleLocation || !info.mCocoaAUViewClass) {
        AUStringRelease(info.mCocoaAUViewBundleLocation);
        AUStringRelease(info.mCocoaAUViewClass);
        return kAudio_MemFullError;
      }
      Write(pData, info);
      return noErr;
    }

    case kAudioUnitProperty_ParameterStringFromValue: {
      *pDataSize = sizeof(AudioUnitParameterStringFromValue);
      if (!pData) return noErr;
      // The request is read from and written back into the same buffer; a null inValue formats the
      // parameter's current value.
      auto req = Read<AudioUnitParameterStringFromValue>(pData);
      const IParam* param = ParamForId(req.inParamID);
      if (!param) return kAudioUnitErr_InvalidParameter;
      // The host's float value is widened to double for formatting.
      const double v = req.inValue ? static_cast<double>(*req.inValue) : param->Value();
      char text[128];
      param->GetDisplayForHost(v, text, sizeof text);
      req.outString = AUStringCreate(text);
      if (!req.outString) return kAudio_MemFullError;
      Write(pData, req);
      return noErr;
    }

    case kAudioUnitProperty_PresentPreset: {
      *pDataSize = sizeof(AUPreset);
      *pWritable = true;
      if (!pData) return noErr;
      // Reports the current preset's index together with its name.
      const int idx = GetCurrentPresetIdx();
      const AUPreset preset{idx, AUStringCreate(GetPresetName(idx))};
      if (!preset.presetName) return kAudio_MemFullError;
      Write(pData, preset);
      return noErr;
    }

    case kAudioUnitProperty_OfflineRender:
      *pDataSize = sizeof(uint32_t);
      *pWritable = true;
      if (pData) Write(pData, static_cast<uint32_t>(mIsOffline ? 1 : 0));
      return noErr;

    case kAudioUnitProperty_ParameterValueFromString: {
      *pDataSize = sizeof(AudioUnitParameterValueFromString);
      if (!pData) return noErr;
      auto req = Read<AudioUnitParameterValueFromString>(pData);
      const IParam* param = ParamForId(req.inParamID);
      if (!param) return kAudioUnitErr_InvalidParameter;
      double v = 0.0;
      // Text the parameter cannot parse gives InvalidPropertyValue and leaves the buffer
      // unchanged.
      if (!param->GetValueFromText(req.inString, &v)) return kAudioUnitErr_InvalidPropertyValue;
      req.outValue = static_cast<AudioUnitParameterValue>(v);
      Write(pData, req);
      return noErr;
    }

    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

// Everything GetProperty rejects (unknown property, wrong scope or element) is rejected here
// first, then read-only properties, then missing or short data.
OSStatus IPlugAU::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              uint32_t dataSize, const void* pData) {
  uint32_t size = 0;
  bool writable = false;
  const OSStatus known = GetProperty(id, scope, element, &size, &writable, nullptr);
  if (known != noErr) return known;
  if (!writable) return kAudioUnitErr_PropertyNotWritable;
  // dataSize may exceed the reported size; only the leading bytes are read.
  if (!pData || dataSize < size) return kAudio_ParamError;

  switch (id) {
    case kAudioUnitProperty_ClassInfo:
      return SetClassInfo(pData);

    case kAudioUnitProperty_MakeConnection: {
      const auto conn = Read<AudioUnitConnection>(pData);
      // Only a direct self-connection is caught here; longer loops are refused by
      // DispatchInputConnection.
      if (conn.sourceAudioUnit && conn.sourceAudioUnit == mCI) return kAudioUnitErr_InvalidPropertyValue;
      // Setting a connection clears any render callback and vice versa, so element 0 has at most
      // one source; a null source unit leaves none.
      mInput = InputSource{};
      if (conn.sourceAudioUnit) mInput.connection = conn;
      UpdateInputConnections();
      // Drops the cached pull so the next render pulls from the new source.
      mPulledValid = false;
      return noErr;
    }

    case kAudioUnitProperty_SetRenderCallback: {
      const auto cb = Read<AURenderCallbackStruct>(pData);
      mInput = InputSource{};
      if (cb.inputProc) mInput.callback = cb;
      UpdateInputConnections();
      mPulledValid = false;
      return noErr;
    }

    // The new rate is stored, then Reset runs.
    case kAudioUnitProperty_SampleRate:
      // When SetSampleRate refuses the rate, Reset does not run.
      if (!SetSampleRate(Read<double>(pData))) return kAudioUnitErr_InvalidPropertyValue;
      DoReset();
      return noErr;

    case kAudioUnitProperty_StreamFormat:
      return SetStreamFormat(scope, Read<AudioStreamBasicDescription>(pData));

    // The buffers follow the new size at once; Reset runs also when the size
    // is unchanged.
    case kAudioUnitProperty_MaximumFramesPerSlice: {
      const auto frames = Read<uint32_t>(pData);
      // 0 and 1048577 are refused, 1048576 is accepted.
      if (frames == 0 || frames > kMaxFramesLimit) return kAudioUnitErr_InvalidPropertyValue;
      // Buffers grow before the block size changes, so on failure both still fit the old size that
      // RenderProc checks against.
      if (!AllocateBuffers(static_cast<int>(frames))) return kAudio_MemFullError;
      SetBlockSize(static_cast<int>(frames));
      DoReset();
      return noErr;
    }

    // The activation hook learns the new state, then Reset runs.
    case kAudioUnitProperty_BypassEffect:
      // Any nonzero value means bypassed.
      mBypassed = Read<uint32_t>(pData) != 0;
      OnActivate(!mBypassed);
      DoReset();
      return noErr;

    case kAudioUnitProperty_OfflineRender:
      // Only the flag changes; no Reset runs.
      mIsOffline = Read<uint32_t>(pData) != 0;
      return noErr;

    // Selecting a preset that does not exist changes nothing and is not an error.
    case kAudioUnitProperty_PresentPreset:
      // Only the preset number is used; the name in the request is ignored.
      RestorePreset(Read<AUPreset>(pData).presetNumber);
      return noErr;

    default:
      return kAudioUnitErr_PropertyNotWritable;
  }
}

// Only 32-bit float, non-interleaved, native-endian linear PCM with at least
// one and at most the framework's channels for that side, at a rate that
// SetSampleRate accepts or 0. A rate above 0 is stored without Reset; a rate
// of 0 leaves the rate as it was.
OSStatus IPlugAU::SetStreamFormat(AudioUnitScope scope, const AudioStreamBasicDescription& f) {
  // The framework's channel count for that side is the upper limit.
  const int maxChannels = scope == kAudioUnitScope_Input ? NInChannels() : NOutChannels();
  // Float, non-interleaved, not big-endian and 32 bits must all hold for the format to count as
  // PCM here.
  const bool pcm = f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & kAudioFormatFlagIsFloat) &&
                   (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) &&
                   !(f.mFormatFlags & kAudioFormatFlagIsBigEndian) && f.mBitsPerChannel == 32;
  // With two output channels, a three-channel output format is refused, as is a zero-channel one.
  if (!pcm || f.mChannelsPerFrame < 1 || f.mChannelsPerFrame > static_cast<uint32_t>(maxChannels))
    return kAudioUnitErr_FormatNotSupported;
  // Written so that a NaN rate fails both comparisons and is refused, like a negative rate or one
  // above kMaxSampleRate.
  if (!(f.mSampleRate == 0.0 || (f.mSampleRate > 0.0 && f.mSampleRate <= kMaxSampleRate)))
    return kAudioUnitErr_FormatNotSupported;
  if (f.mSampleRate > 0.0) SetSampleRate(f.mSampleRate);
  const int channels = static_cast<int>(f.mChannelsPerFrame);
  if (scope == kAudioUnitScope_Input) {
    mInFormatChannels = channels;
    // A new input channel count changes which plug-in inputs are marked connected.
    UpdateInputConnections();
  } else {
    mOutFormatChannels = channels;
  }
  // The pull cache is dropped since buffer layout may differ.
  mPulledValid = false;
  return noErr;
}

// ---- Saved state ----

OSStatus IPlugAU::GetClassInfo(void* pData) {
  ClassInfoIdentity identity{};
  // The state carries the effect version and the registered component codes, so SetClassInfo can
  // refuse state from another unit.
  if (!StateIdentity(mCI, GetEffectVersion(), &identity)) return badComponentInstance;
  ByteChunk chunk;
  // The parameter values are serialized first; if that fails no dictionary is made.
  if (!SerializeParams(&chunk)) return kAudio_MemFullError;
  // The current preset's name is stored alongside the values so restore can select it by name.
  plist_t dict = MakeClassInfo(identity, GetPresetName(GetCurrentPresetIdx()), chunk.GetData(),
                               static_cast<size_t>(chunk.Size()));
  if (!dict) return kAudio_MemFullError;
  Write(pData, dict);
  return noErr;
}

// Checks everything before changing anything: the keys and their types, the
// component codes, the size of "data" and that every value is finite. Then
// selects the preset of that name, if there is one, and sets the values
// (each clamped), which calls OnParamChange for every index in order.
OSStatus IPlugAU::SetClassInfo(const void* pData) {
  // The property value is the dictionary handle itself, copied out of the host buffer.
  const auto dict = Read<plist_t>(pData);
  ClassInfoIdentity expect{};
  if (!StateIdentity(mCI, GetEffectVersion(), &expect)) return badComponentInstance;
  ClassInfoContents contents;
  // Keys, types, component codes, the exact data size and finite values are all checked here,
  // before any state changes.
  const OSStatus r = ReadClassInfo(dict, expect, static_cast<size_t>(NParams()) * kBytesPerParam, &contents, nullptr);
  if (r != noErr) return r;

  ByteChunk chunk;
  // Empty data skips copying; ParamsChunkIsValid then judges the empty chunk.
  if (!contents.data.empty() && chunk.PutBytes(contents.data.data(), static_cast<int>(contents.data.size())) < 0)
    return kAudio_MemFullError;
  // The chunk is validated before the preset is selected, so a bad chunk leaves the preset and
  // values untouched.
  if (!ParamsChunkIsValid(chunk, 0)) return kAudioUnitErr_InvalidPropertyValue;
  // The named preset is selected first so that the saved values below overwrite its values; an
  // unknown name selects nothing.
  RestorePreset(contents.name.c_str());
  if (UnserializeParams(&chunk, 0) < 0) return kAudioUnitErr_InvalidPropertyValue;
  return noErr;
}

#pragma once
// Audio Unit (version 2) and Component Manager types and public constants, as
// the component and the host of this system exchange them. The numeric values
// are those of the public interfaces; the record layouts are this system's own
// (strings are plain C strings, lists are counted arrays).

#include <cstdint>

// ---- Basic scalar types ----
using OSStatus = int32_t;
using ComponentResult = int32_t;
using OSType = uint32_t;
using AudioUnitPropertyID = uint32_t;
using AudioUnitScope = uint32_t;
using AudioUnitElement = uint32_t;
using AudioUnitParameterID = uint32_t;
using AudioUnitParameterValue = float;
using AudioUnitRenderActionFlags = uint32_t;
using AudioUnitEventType = uint32_t;
using MusicDeviceInstrumentID = uint32_t;
using MusicDeviceGroupID = uint32_t;
using NoteInstanceID = uint32_t;

// Packs four characters into a code, the first in the most significant byte.
constexpr OSType FourCharCode(const char (&s)[5]) {
  return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

// ---- Component types ----
constexpr OSType kAudioUnitType_Effect = FourCharCode("aufx");
constexpr OSType kAudioUnitCarbonViewComponentType = FourCharCode("auvw");
constexpr OSType kAudioFormatLinearPCM = FourCharCode("lpcm");

// ---- Component Manager request selectors ----
constexpr int16_t kComponentOpenSelect = -1;
constexpr int16_t kComponentCloseSelect = -2;
constexpr int16_t kComponentCanDoSelect = -3;
constexpr int16_t kComponentVersionSelect = -4;

// ---- Audio Unit request selectors ----
constexpr int16_t kAudioUnitInitializeSelect = 1;
constexpr int16_t kAudioUnitUninitializeSelect = 2;
constexpr int16_t kAudioUnitGetPropertyInfoSelect = 3;
constexpr int16_t kAudioUnitGetPropertySelect = 4;
constexpr int16_t kAudioUnitSetPropertySelect = 5;
constexpr int16_t kAudioUnitGetParameterSelect = 6;
constexpr int16_t kAudioUnitSetParameterSelect = 7;
constexpr int16_t kAudioUnitResetSelect = 9;
constexpr int16_t kAudioUnitAddPropertyListenerSelect = 10;
constexpr int16_t kAudioUnitRemovePropertyListenerSelect = 11;
constexpr int16_t kAudioUnitRenderSelect = 14;
constexpr int16_t kAudioUnitAddRenderNotifySelect = 15;
constexpr int16_t kAudioUnitRemoveRenderNotifySelect = 16;
constexpr int16_t kAudioUnitScheduleParametersSelect = 17;
constexpr int16_t kAudioUnitRemovePropertyListenerWithUserDataSelect = 18;

// ---- Music device request selectors ----
constexpr int16_t kMusicDeviceMIDIEventSelect = 0x0101;
constexpr int16_t kMusicDeviceSysExSelect = 0x0102;
constexpr int16_t kMusicDeviceStartNoteSelect = 0x0105;
constexpr int16_t kMusicDeviceStopNoteSelect = 0x0106;

// ---- Carbon view request selectors ----
constexpr int16_t kAudioUnitCarbonViewCreateSelect = 0x0301;

// ---- Property ids ----
constexpr AudioUnitPropertyID kAudioUnitProperty_ClassInfo = 0;
constexpr AudioUnitPropertyID kAudioUnitProperty_MakeConnection = 1;
constexpr AudioUnitPropertyID kAudioUnitProperty_SampleRate = 2;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterList = 3;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterInfo = 4;
constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
constexpr AudioUnitPropertyID kAudioUnitProperty_ElementCount = 11;
constexpr AudioUnitPropertyID kAudioUnitProperty_Latency = 12;
constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedNumChannels = 13;
constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueStrings = 16;
constexpr AudioUnitPropertyID kAudioUnitProperty_GetUIComponentList = 18;
constexpr AudioUnitPropertyID kAudioUnitProperty_BypassEffect = 21;
constexpr AudioUnitPropertyID kAudioUnitProperty_SetRenderCallback = 23;
constexpr AudioUnitPropertyID kAudioUnitProperty_FactoryPresets = 24;
constexpr AudioUnitPropertyID kAudioUnitProperty_ElementName = 30;
constexpr AudioUnitPropertyID kAudioUnitProperty_CocoaUI = 31;
constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedChannelLayoutTags = 32;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterStringFromValue = 33;
constexpr AudioUnitPropertyID kAudioUnitProperty_PresentPreset = 36;
constexpr AudioUnitPropertyID kAudioUnitProperty_OfflineRender = 37;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueFromString = 38;
constexpr AudioUnitPropertyID kMusicDeviceProperty_InstrumentCount = 1000;

// ---- Scopes ----
constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

// ---- Result codes ----
constexpr OSStatus noErr = 0;
constexpr OSStatus kAudio_ParamError = -50;
constexpr OSStatus kAudio_MemFullError = -108;
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
constexpr OSStatus kAudioUnitErr_InvalidFile = -10871;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioUnitErr_InvalidParameterValue = -66743;
constexpr OSStatus badComponentInstance = static_cast<OSStatus>(0x80008001u);
constexpr OSStatus badComponentSelector = static_cast<OSStatus>(0x80008002u);

// ---- Parameter units and flags ----
constexpr uint32_t kAudioUnitParameterUnit_Generic = 0;
constexpr uint32_t kAudioUnitParameterUnit_Boolean = 2;
constexpr uint32_t kAudioUnitParameterFlag_CFNameRelease = 0x00000010u;
constexpr uint32_t kAudioUnitParameterFlag_HasClump = 0x00100000u;
constexpr uint32_t kAudioUnitParameterFlag_HasCFNameString = 0x08000000u;
constexpr uint32_t kAudioUnitParameterFlag_IsReadable = 0x40000000u;
constexpr uint32_t kAudioUnitParameterFlag_IsWritable = 0x80000000u;

// ---- Render action flags ----
constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PreRender = 1u << 2;
constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRender = 1u << 3;

// ---- Parameter event types (ScheduleParameters) ----
constexpr uint32_t kParameterEvent_Immediate = 1;
constexpr uint32_t kParameterEvent_Ramped = 2;

// ---- Listener event types (AUEventListenerNotify) ----
constexpr AudioUnitEventType kAudioUnitEvent_ParameterValueChange = 0;
constexpr AudioUnitEventType kAudioUnitEvent_BeginParameterChangeGesture = 1;
constexpr AudioUnitEventType kAudioUnitEvent_EndParameterChangeGesture = 2;
constexpr AudioUnitEventType kAudioUnitEvent_PropertyChange = 3;

// ---- Stream format flags ----
constexpr uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr uint32_t kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr uint32_t kAudioFormatFlagIsPacked = 1u << 3;
constexpr uint32_t kAudioFormatFlagIsNonInterleaved = 1u << 5;
// 32-bit float, one buffer per channel: the only sample format the units take.
constexpr uint32_t kAudioFormatFlagsCanonical =
    kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;

// ---- Time stamp flags ----
constexpr uint32_t kAudioTimeStampSampleTimeValid = 1u << 0;

// ---- Records ----
struct ComponentInstanceRecord;                        // platform/audiounit/ComponentServices.h
using ComponentInstance = ComponentInstanceRecord*;
using AudioUnit = ComponentInstance;
using AudioComponentInstance = ComponentInstance;

// Identity of a registered component.
struct ComponentDescription {
  OSType componentType;          // e.g. 'aufx', 'auvw'
  OSType componentSubType;       // the product's code
  OSType componentManufacturer;  // the maker's code
  uint32_t componentFlags;       // 0
  uint32_t componentFlagsMask;   // 0
};

// Layout of one stream's samples.
struct AudioStreamBasicDescription {
  double mSampleRate;         // frames per second
  uint32_t mFormatID;         // kAudioFormatLinearPCM
  uint32_t mFormatFlags;      // kAudioFormatFlag*
  uint32_t mBytesPerPacket;   // 4 for non-interleaved float
  uint32_t mFramesPerPacket;  // 1
  uint32_t mBytesPerFrame;    // 4 for non-interleaved float
  uint32_t mChannelsPerFrame; // channels of the stream
  uint32_t mBitsPerChannel;   // 32
  uint32_t mReserved;         // 0
};

// One buffer of samples (one channel for non-interleaved streams).
struct AudioBuffer {
  uint32_t mNumberChannels;  // interleaved channels in mData (1 here)
  uint32_t mDataByteSize;    // bytes at mData
  void* mData;               // samples; null asks the unit for its own buffer
};

// Buffers of one render call; this system fixes the capacity instead of
// using a trailing variable-length array.
constexpr uint32_t kAudioBufferListCapacity = 8;
struct AudioBufferList {
  uint32_t mNumberBuffers;                        // buffers in use
  AudioBuffer mBuffers[kAudioBufferListCapacity];  // the first mNumberBuffers are valid
};

struct AudioTimeStamp {
  double mSampleTime;      // position in samples
  uint64_t mHostTime;      // host clock
  double mRateScalar;      // host clock rate ratio
  uint64_t mWordClockTime; // word clock
  uint32_t mFlags;         // kAudioTimeStamp*Valid
  uint32_t mReserved;      // 0
};

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber,
                                      uint32_t inNumberFrames, AudioBufferList* ioData);

// Where a unit pulls its input from (property 23).
struct AURenderCallbackStruct {
  AURenderCallback inputProc;  // null disconnects
  void* inputProcRefCon;       // handed back to inputProc
};

// An upstream unit feeding an input (property 1).
struct AudioUnitConnection {
  AudioUnit sourceAudioUnit;    // null disconnects
  uint32_t sourceOutputNumber;  // output element of the source
  uint32_t destInputNumber;     // input element of this unit
};

// Supported channel pair (property 13).
struct AUChannelInfo {
  int16_t inChannels;   // input channels
  int16_t outChannels;  // output channels
};

// Owned text handed to a caller, released with AUStringRelease.
using AUStringRef = char*;

// Parameter description (property 4).
struct AudioUnitParameterInfo {
  char name[52];                 // name, truncated, zero-terminated
  AUStringRef unitName;          // unit text (null here)
  uint32_t clumpID;              // group id, valid with kAudioUnitParameterFlag_HasClump
  AUStringRef cfNameString;      // full name; the receiver releases it when CFNameRelease is set
  uint32_t unit;                 // kAudioUnitParameterUnit_*
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  uint32_t flags;                // kAudioUnitParameterFlag_*
};

// Counted list of owned texts (property 16), released with AUStringArrayRelease.
struct AUStringArray {
  uint32_t count;   // texts
  char** items;     // count owned texts
};

// A preset (property 36; entries of property 24).
struct AUPreset {
  int32_t presetNumber;     // factory presets count from 0
  AUStringRef presetName;   // owned by whoever received the record
};

// Counted list of presets (property 24), released with AUPresetArrayRelease.
struct AUPresetArray {
  uint32_t count;     // presets
  AUPreset* presets;  // count presets, each with an owned name
};

// Property 33: the text for a parameter value.
struct AudioUnitParameterStringFromValue {
  AudioUnitParameterID inParamID;           // parameter
  const AudioUnitParameterValue* inValue;   // value to show; null: the current value
  AUStringRef outString;                    // the text, owned by the caller afterwards
};

// Property 38: the value for a text.
struct AudioUnitParameterValueFromString {
  AudioUnitParameterID inParamID;    // parameter
  const char* inString;              // text to read
  AudioUnitParameterValue outValue;  // the value
};

// Property 31: where the editor view comes from.
struct AudioUnitCocoaViewInfo {
  AUStringRef mCocoaAUViewBundleLocation;  // path of the bundle holding the view factory; owned by the caller
  AUStringRef mCocoaAUViewClass;           // view-factory class name; owned by the caller
};

// One scheduled parameter change (ScheduleParameters).
struct AudioUnitParameterEvent {
  AudioUnitScope scope;
  AudioUnitElement element;
  AudioUnitParameterID parameter;
  uint32_t eventType;  // kParameterEvent_Immediate or kParameterEvent_Ramped
  union {
    struct {
      int32_t startBufferOffset;
      uint32_t durationInFrames;
      AudioUnitParameterValue startValue;
      AudioUnitParameterValue endValue;
    } ramp;
    struct {
      uint32_t bufferOffset;
      AudioUnitParameterValue value;
    } immediate;
  } eventValues;
};

// A parameter of a unit, as events name it.
struct AudioUnitParameter {
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

// A property of a unit, as events name it.
struct AudioUnitProperty {
  AudioUnit mAudioUnit;
  AudioUnitPropertyID mPropertyID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

// What AUEventListenerNotify carries.
struct AudioUnitEvent {
  AudioUnitEventType mEventType;  // kAudioUnitEvent_*
  union {
    AudioUnitParameter mParameter;  // event types 0, 1, 2
    AudioUnitProperty mProperty;    // event type 3
  } mArgument;
};

using AudioUnitPropertyListenerProc = void (*)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                               AudioUnitScope inScope, AudioUnitElement inElement);

// Opaque host types that pass through the view request unread.
using WindowRef = void*;
using ControlRef = void*;
struct Float32Point {
  float x;
  float y;
};

// Builds the canonical stream format (32-bit float, non-interleaved).
constexpr AudioStreamBasicDescription CanonicalStreamFormat(double sampleRate, uint32_t channels) {
  return AudioStreamBasicDescription{sampleRate, kAudioFormatLinearPCM, kAudioFormatFlagsCanonical, 4, 1, 4,
                                     channels, 32, 0};
}

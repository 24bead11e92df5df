#pragma once
// Owned texts and lists that a unit hands to its caller through properties.
// The receiver releases them with the matching release function; releasing
// null does nothing. Creation returns null when no memory is had.

#include <cstdint>

#include "platform/audiounit/AUTypes.h"

AUStringRef AUStringCreate(const char* text);  // copy of text (null reads as "")
void AUStringRelease(AUStringRef s);

// A list of count texts copied from texts[0..count-1]; null on failure.
AUStringArray* AUStringArrayCreate(const char* const* texts, uint32_t count);
void AUStringArrayRelease(AUStringArray* list);

// A list of count presets with empty names; null on failure.
AUPresetArray* AUPresetArrayCreate(uint32_t count);
void AUPresetArrayRelease(AUPresetArray* list);

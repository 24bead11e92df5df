#pragma once

// Fixed sixth-order elliptic low-pass at the host rate: an input gain and three
// direct-form-II sections, each (1 + ff1 z^-1 + z^-2) / (1 - fb1 z^-1 - fb2 z^-2),
// with a gain between sections.
namespace outlp {
inline constexpr double kG0 = 0.41232487470251056;

inline constexpr double kFb1S1 = -0.5146324058848067;
inline constexpr double kFb2S1 = -0.15057553150446729;
inline constexpr double kFf1S1 = 1.992353022458682;
inline constexpr double kG1 = 0.7085488316360625;

inline constexpr double kFb1S2 = -1.1802037061720636;
inline constexpr double kFb2S2 = -0.6161159465709035;
inline constexpr double kFf1S2 = 1.9465447233695565;
inline constexpr double kG2 = 0.8800860116329338;

inline constexpr double kFb1S3 = -1.5413687470554953;
inline constexpr double kFb2S3 = -0.8965319560986651;
inline constexpr double kFf1S3 = 1.9063235385089157;
}  // namespace outlp

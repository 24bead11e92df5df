#pragma once

// Forced inlining for the per-sample steps of the drive stage in optimised
// builds, where it lets every body keep its sub-steps free of calls. An
// unoptimised build (the Debug and sanitizer builds) leaves them as calls:
// forcing hundreds of inlined sub-steps into each written-out body there only
// makes the build take minutes and changes no result.
#if defined(__OPTIMIZE__)
#define BRINDLEMOOR_INLINE [[gnu::always_inline]] inline
#else
#define BRINDLEMOOR_INLINE inline
#endif

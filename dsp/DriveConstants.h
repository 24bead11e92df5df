#pragma once

// Constants shared by the filters and curves of the drive stage.

// Offset added to every filter input so that recursions never decay into
// subnormal numbers.
inline constexpr double kAntiDenormal = 1e-20;

// Corner of the high-pass inside the oversampled loop, in hertz.
inline constexpr double kDcCornerHz = 1436.0;

// Soft clipper: held at +/-1 beyond +/-kClipThreshold, three cubic stages
// t -> K t^3 + t inside. The coefficients are these decimals, not the
// fractions -64/2187, -16/243 and -4/27 they approximate.
inline constexpr double kClipThreshold = 3.375;
inline constexpr double kClipCubic1 = -0.029263831732968;
inline constexpr double kClipCubic2 = -0.065843621399177;
inline constexpr double kClipCubic3 = -0.148148148148148;

#pragma once

// Puts the floating-point unit into the state every result depends on:
// full 64-bit significand, round to nearest-even, all exceptions masked.
// The program does this itself instead of trusting what it inherited.
void establish_floating_point_environment();

// The number type computes on IEEE doubles rounded one operation at a time:
// the conversions, and the sine's evaluation with its error bound and its
// exact two-sums. A mode that lets the compiler reassociate, drop signed
// zeros, replace divisions by reciprocals or assume no infinities and NaNs
// changes those results or makes the sine decline every argument to the
// slower evaluation. numeric/CMakeLists.txt turns every such mode off for
// the number type's sources, after whatever flags the build was given; a
// source compiled with one still on is refused here.
#pragma once

#if defined(__FAST_MATH__)
#error "the number type needs IEEE double arithmetic: compile it with -fno-fast-math"
#endif
#if defined(__ASSOCIATIVE_MATH__)
#error "the number type needs IEEE double arithmetic: compile it with -fno-associative-math"
#endif
#if defined(__RECIPROCAL_MATH__)
#error "the number type needs IEEE double arithmetic: compile it with -fno-reciprocal-math"
#endif
#if defined(__NO_SIGNED_ZEROS__)
#error "the number type needs IEEE double arithmetic: compile it with -fsigned-zeros"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the number type needs IEEE double arithmetic: compile it with -fno-finite-math-only"
#endif

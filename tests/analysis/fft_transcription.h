// The transform written step by step as its two phases are described, position-major, with no
// reorganisation: the reference the production transform must match bit for bit.
#pragma once

namespace zv::testing {

void TranscribedFft(double* re, double* im, const double* sine, const double* cosine, int n);

}  // namespace zv::testing

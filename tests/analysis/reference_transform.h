// The transform in its plainest form, position-major and without reorganisation: what the
// production transform must match bit for bit.
#pragma once

namespace zv::testing {

void ReferenceFft(double* re, double* im, const double* sine, const double* cosine, int n);

}  // namespace zv::testing

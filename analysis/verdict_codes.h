// The codes of a reference status and a test result, as the judgement gives them and the string
// table words them.
#pragma once

namespace zv {

// Reference status: -1 none, else 121 + status in the string table.
enum { kStatusNone = -1, kStatusOk = 0, kStatusLow = 1, kStatusHigh = 2, kStatusNoisey = 3 };
// Test result: -1 not judged; GOOD, FAIL, or the input of the test failed its health checks
// (dead, overloaded, no number, unsteady). ResultWordId gives its word.
enum { kResultNone = -1, kResultGood = 0, kResultFail = 1, kResultInputFailed = 2 };

}  // namespace zv

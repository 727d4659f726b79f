// City, state and zip share one line of the user file.
#pragma once

#include <string>

namespace zv {

// "city state zip", joined by single spaces, nothing trimmed.
std::string FormatCityStateZip(const std::string& city, const std::string& state,
                               const std::string& zip);
// Splits a line from the right: zip (digits, or digits-dash-digits), state (one word), then
// the city without trailing commas. Each part may come out empty.
void ParseCityStateZip(const std::string& line, std::string& city, std::string& state,
                       std::string& zip);
// Whether the joined line parses back into exactly these three (a city with an empty state, a
// state of two words, a zip that is no number do not).
bool CityStateZipRoundTrips(const std::string& city, const std::string& state,
                            const std::string& zip);

}  // namespace zv

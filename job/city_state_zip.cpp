/*
 * Joins city, state and zip into one space-separated line and splits such a line again from its
 * right end: zip first, then the state word, then whatever is left as the city. The round-trip
 * check runs both to tell which values survive being stored together.
 */
#include "city_state_zip.h"

namespace zv {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatCityStateZip(const std::string& city, const std::string& state,
                               const std::string& zip) {
    return city + " " + state + " " + zip;
}

void ParseCityStateZip(const std::string& line, std::string& city, std::string& state,
                       std::string& zip) {
    // Every position below is an end (one past the last character of a part).
    std::size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1])) {
        --end;
    }
    std::size_t start = end;
    while (start > 0 && IsDigit(line[start - 1])) {
        --start;
    }
    // Only when digits follow the dash: "Austin TX 78701-1234" keeps "78701-1234" as the zip,
    // while "12-" at the end yields an empty zip because no digits follow its dash.
    if (start < end && start > 0 && line[start - 1] == '-') {
        // Digits-dash-digits stays one zip.
        start -= 1;
        while (start > 0 && IsDigit(line[start - 1])) {
            --start;
        }
    }
    zip = line.substr(start, end - start);

    end = start;
    while (end > 0 && IsBlank(line[end - 1])) {
        --end;
    }
    start = end;
    while (start > 0 && !IsBlank(line[start - 1])) {
        --start;
    }
    state = line.substr(start, end - start);

    end = start;
    while (end > 0 && IsBlank(line[end - 1])) {
        --end;
    }
    // With "Austin, TX 78701" the comma goes and the city is "Austin"; blanks standing before a
    // comma stay in the city.
    while (end > 0 && line[end - 1] == ',') {
        --end;
    }
    city = line.substr(0, end);
}

bool CityStateZipRoundTrips(const std::string& city, const std::string& state,
                            const std::string& zip) {
    std::string parsedCity;
    std::string parsedState;
    std::string parsedZip;
    ParseCityStateZip(FormatCityStateZip(city, state, zip), parsedCity, parsedState, parsedZip);
    return parsedCity == city && parsedState == state && parsedZip == zip;
}

}  // namespace zv

/*
 * Maps numeric string ids to fixed texts: a compile-time table sorted by id is searched by binary
 * search, and an id not in the table gives an empty string.
 */
#include "string_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zv {
namespace {

struct Entry {
    int id;
    const char* text;
};

// Kept sorted by number.
constexpr Entry kStrings[] = {
    {110,
     "The Zevodu report engine must be installed on this computer in order to generate a graph."},
    {111, "The application is still initializing."},
    {112, "There is no data available to be graphed."},
    {114, "Using the Zevodu report engine version %s."},
    {115, "Analog input board #%d not installed"},
    {118, "Generating graph"},
    {121, "OK"},
    {122, "LOW"},
    {123, "HIGH"},
    {124, "NOISEY"},
    {125, "GOOD"},
    {126, "FAIL"},
    {127, "LEAK"},
    {128, "Running..."},
    {129, "Incomplete"},
    {5301, "NOT COMPUTED: ZERO REFERENCE"},
    {5302, "The report could not be prepared: no file could be written in the folder %s."},
};

// LoadString's lower_bound needs this order, so an entry added out of order fails the build
// instead of silently missing lookups.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

}  // namespace

std::string LoadString(int id) {
    const auto* found = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                         [](const Entry& e, int wanted) { return e.id < wanted; });
    // lower_bound stops at the first entry not below id, so a missing id such as 113 lands on 114
    // and needs the id comparison.
    if (found == std::end(kStrings) || found->id != id) {
        return {};
    }
    return found->text;
}

}  // namespace zv

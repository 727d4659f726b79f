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
    {115, "Analog input board #%d not installed"},
    {116, "12.5 KHz"},
    {117, "25 KHz"},
    {119, "Time Remaining: 2:00"},
    {121, "OK"},
    {122, "LOW"},
    {123, "HIGH"},
    {124, "NOISEY"},
    {125, "GOOD"},
    {126, "FAIL"},
    {127, "LEAK"},
    {128, "Running..."},
    {129, "Incomplete"},
    {140,
     "These settings would make every measurement fail; correct them in the settings file and "
     "start the tester again:"},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

}  // namespace

std::string LoadString(int id) {
    const auto* found = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                         [](const Entry& e, int wanted) { return e.id < wanted; });
    if (found == std::end(kStrings) || found->id != id) {
        return {};
    }
    return found->text;
}

}  // namespace zv

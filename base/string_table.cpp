/*
 * Holds every user-visible text in one table of number and text pairs, checked at compile time to
 * be sorted so that LoadString can find an id by binary search. The FormatString overloads all
 * start from LoadString and put their values into the loaded text by plain substring replacement
 * rather than printf formatting, so only the placeholder itself is read as a specifier and a
 * value's own characters are never scanned.
 */
#include "string_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zv {
namespace {

// One table row: the fixed number an EStringId names and a pointer to its string literal, which
// lives for the whole program.
struct Entry {
    int id;
    const char* text;
};

// Kept sorted by number.
constexpr Entry kStrings[] = {
    {16, "Displays the program information and copyright"},
    {101, "&About Zevodu..."},
    {103, "Tenvik Tank Test"},
    {104, "Date: %x"},
    {105, "Tank %d"},
    {106, "Status"},
    {107, "Tank"},
    {108, "Description"},
    {109, "Select a tank to test from the following &list:"},
    {110,
     "The Zevodu report engine must be installed on this computer in order to generate a graph."},
    {111, "The application is still initializing."},
    {112, "There is no data available to be graphed."},
    {113, "Save changes?"},
    {114, "Using the Zevodu report engine version %s."},
    {115, "Analog input board #%d not installed"},
    {116, "12.5 kHz"},
    {117, "25 kHz"},
    {118, "Generating graph"},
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
    {130, "INPUT-FAILED"},
    {131, "INCOMPLETE"},
    {140,
     "These settings would make every measurement fail; correct them in the settings file and "
     "start the tester again:"},
    {141,
     "This tank has a test judged against its present reference. Once the new reference is "
     "complete, the test and its result are cleared."},
    {142, "Reset discards this tank's reference, classified %s. Discard it?"},
    {143,
     "Reset discards this tank's reference (%s) and the test and result judged against it. "
     "Discard them?"},
    {144, "Reset discards this tank's test and its result, %s. Discard them?"},
    {160, "&File"},
    {161, "Open &Recent"},
    {162, "Record an OK reference first"},
    {163, "%1:"},
    {5301, "NOT COMPUTED: ZERO REFERENCE"},
    {5302, "The report could not be prepared: no file could be written in the folder %s."},
    {5303, "NOT COMPUTED: REFERENCE VALUE NOT A NUMBER"},
    {5304, "NOT COMPUTED: TEST VALUE NOT A NUMBER"},
    {5305, "NOT COMPUTED: OUT OF RANGE"},
    {5310, "This tank holds more samples than a report is made of: at most %d in each series."},
    {5320, "RECORD OF VERIZO TEST"},
    {5321, "CUSTOMER"},
    {5322, "CONTRACTOR"},
    {5323, "SITE (LOCATION OF THE TANK)"},
    {5324, "TANK"},
    {5325, "RESULT"},
    {5326, "THRESHOLDS THAT JUDGED THE TEST"},
    {5327, "REFERENCE SAMPLES"},
    {5328, "TEST SAMPLES"},
    {5329, "Name:"},
    {5330, "Address:"},
    {5331, "City, State, Zip:"},
    {5332, "Telephone:"},
    {5333, "Operator:"},
    {5334, "Certification No.:"},
    {5335, "Certification expires:"},
    {5336, "Tank number:"},
    {5337, "Description:"},
    {5338, "Date of test:"},
    {5339, "Time of test:"},
    {5340, "TEST RESULT: %s"},
    {5341, "Reference status:"},
    {5344, "PRESSURES"},
    {5345, "Beginning"},
    {5346, "Ending"},
    {5347, "Bottle"},
    {5348, "Tank"},
    {5349, "%s psi"},
    {5350, "Leak:"},
    {5351, "Max:"},
    {5352, "Low:"},
    {5353, "High:"},
    {5354, "Var:"},
    {5355, "Test-Ref Points:"},
    {5358, "No."},
    {5359, "12.5 kHz"},
    {5360, "25 kHz"},
    {5361, "Zevodu version %s"},
    {5362, "Operator's signature:"},
    {5363, "Date:"},
    {5370, "THRESHOLDS IN FORCE AT PRINTING"},
    {5375, "12.5 kHz band:"},
    {5376, "25 kHz band:"},
    {5377, "(reference run: %s)"},
    {5380, "FIGURES AND HOW EACH IS FORMED"},
    {5381, "Test mean: the mean of all %d test samples"},
    {5382, "Test mean: the value of the one test sample"},
    {5383, "Reference mean: the mean of the %d reference samples less one lowest and one highest"},
    {5384, "Reference mean: the mean of the %d reference samples"},
    {5385, "Reference mean: the value of the one reference sample"},
    {5386, "Reference mean: none, there is no reference sample"},
    {5387, "Ratio: test mean / reference mean (the mean of the plotted ratios)"},
    {5388, "LEAK level, which LEAK marks are judged against: the second lowest reference value"},
    {5389, "LEAK level, which LEAK marks are judged against: the lowest reference value"},
    {5390, "LEAK limit: Leak %s x LEAK level; a test value above it is marked LEAK"},
    {5391, "Report No. %s"},
    {5392, "Page &P of &N"},
    {5393,
     "LEAK marks each test value above its band's LEAK limit, or where it or the limit is blank "
     "(no number); the decimals shown decide every mark."},
    {5394, "Print Preview"},
    {5395, "&Print..."},
    {5396, "Zoom &In"},
    {5397, "Zoom &Out"},
    {5398, "&Close"},
    {5399, "The report could not be sent to the printer."},
    {5400, "The recording %s cannot be played:"},
    {5401, "it holds no reading."},
    {5402, "line %d holds something other than a reading from 0 to 65535."},
    {5403, "it is not audio that can be decoded."},
    {5404, "it ends before its audio does (the file is cut short)."},
    {5405, "it holds more than %d readings."},
    {5408, "%s is"},
    {5409, "choose another name."},
    {5410, "a file of the job (%s)"},
    {5411, "the board configuration file (%s)"},
    {5412, "the recording %s"},
    {5413, "its data chunk is larger than the file itself."},
    {5414, "the settings file (%s)"},
    {5415, "the test archive (%s)"},
    {5420, "Readings resampled from %d Hz to %d Hz"},
    {5421, "Reference readings resampled from %d Hz to %d Hz."},
    {5422, "Test readings resampled from %d Hz to %d Hz."},
    {5423, "The input failed: %s"},
    {5424, "Waiting for the board: no readings for %d s"},
    {5440,
     "The test archive cannot be used: %s. The job files are written as always; runs are not "
     "archived until this is put right."},
    {5441, "%d records waiting for the archive server"},
    {5442, "1 record waiting for the archive server"},
    {5443, "Ar&chive..."},
    {5444, "&History..."},
    {5445, "Previous test of this tank: %s"},
    {5446, "The test archive cannot be opened."},
    {5447, "Test Archive"},
    {5448, "&Search:"},
    {5449, "History of Tank %d"},
    {5450,
     "The job has no site address: the tank's earlier tests cannot be told apart from other "
     "sites'."},
    {5451, "%d runs"},
    {5452, "The archive holds no earlier runs of this tank."},
    {5453, "This run belongs to no job file."},
    {5454, "Test archive: %s."},
    {5455, "Site: %s"},
    {5456, "not known, the archive is not reachable"},
    {5457, "Searching the archive..."},
    {5500, "This tank holds no samples to export."},
    {5530, "\"%s\" is not a pressure in psi."},
    {5531, "No reference samples yet: record the reference to see this tank's ratios."},
    {5532, "No test samples yet: run the test to see this tank's ratios."},
    {5533, "Sample %d: %s"},
    {5534, "Test result: %s"},
    {5535, "Mean ratio: %s"},
    {5536, "not computed"},
    {5600, "Untitled"},
    {5601, "Saved %s with its companion files."},
    {5602, "The job was not saved."},
    {5603, "Reference %s"},
    {57345, "Ready"},
    {59137, "CAPS"},
    {59138, "NUM"},
    {61699, "Save changes to %1?"},
    {61715, "Enter a number."},
    {61720, "Enter no more than %1 characters."},
    {61740, "%1\nThis file does not exist.\nDo you want to create it?"},
};

// Makes the sort order a build rule: a row added out of order stops the compile instead of making
// lower_bound miss ids at run time.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

}  // namespace

std::string LoadString(int id) {
    // Binary search for the first row whose id is not below the wanted one. An id absent from the
    // table, such as 5342, lands on the next row (5344) or on the end, and the check below turns
    // that into an empty text.
    const auto* found = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                         [](const Entry& e, int wanted) { return e.id < wanted; });
    if (found == std::end(kStrings) || found->id != id) {
        return {};
    }
    return found->text;
}

// Replaces only the first placeholder found, searching the whole text for "%d", then "%s", then
// "%1": with "Tank %d" and "12" it gives "Tank 12"; with "Sample %d: %s" and "7" it gives "Sample
// 7: %s". An unknown id gives an empty text, and a text without a placeholder comes back
// unchanged.
std::string FormatString(int id, const std::string& value) {
    std::string text = LoadString(id);
    for (const char* placeholder : {"%d", "%s", "%1"}) {
        if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
            // Each placeholder is two characters, hence the fixed count of 2; the inserted value
            // is not searched afterwards.
            return text.replace(at, 2, value);
        }
    }
    return text;
}

std::string FormatString(int id, long long value) {
    // The number is written in decimal with its sign, so kIdsMaxChars ("%1") with 40 reads "Enter
    // no more than 40 characters."
    return FormatString(id, std::to_string(value));
}

// Fills "%d" placeholders from left to right; with fewer than two in the text the leftover values
// are dropped, and "%s" or "%1" stay as they stand. kIdsResampled with 48000 and 25000 gives
// "Readings resampled from 48000 Hz to 25000 Hz".
std::string FormatString(int id, long long first, long long second) {
    std::string text = LoadString(id);
    std::size_t from = 0;
    for (const long long value : {first, second}) {
        const std::size_t at = text.find("%d", from);
        if (at == std::string::npos) {
            break;
        }
        const std::string digits = std::to_string(value);
        text.replace(at, 2, digits);
        // The next search starts after the inserted digits, so the second value goes into the next
        // placeholder of the original text.
        from = at + digits.size();
    }
    return text;
}

}  // namespace zv

// What cells show: the formulas the template uses (a reference, or texts and references joined
// with "&") evaluated, and numbers formatted by the cell's number format.
#include <cctype>
#include <charconv>
#include <cmath>

#include "base/c_locale.h"
#include "report/workbook.h"

namespace zv {
namespace {

// Limit on nested evaluation. Each step from a cell into its formula adds one, so a cell that
// refers to itself, directly or through others, ends as "#REF!" once depth passes 32.
constexpr int kMaxFormulaDepth = 32;

// Splits "\"TEST RESULT = \" & TestResult" into its terms; nullopt on a malformed formula.
std::optional<std::vector<std::pair<bool, std::string>>> SplitFormula(const std::string& formula) {
    // Terms keep their order. A doubled quote inside a literal yields one quote, so "\"say
    // \"\"hi\"\"\"" gives the literal: say "hi".
    std::vector<std::pair<bool, std::string>> terms;  // (is literal, text)
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < formula.size() && std::isspace(static_cast<unsigned char>(formula[i]))) {
            ++i;
        }
    };
    // Each pass reads one term, then needs the end or an '&'. An empty formula or a trailing "&"
    // therefore gives nullopt.
    while (true) {
        skipBlanks();
        if (i >= formula.size()) {
            return std::nullopt;
        }
        if (formula[i] == '"') {
            std::string literal;
            ++i;
            while (true) {
                if (i >= formula.size()) {
                    return std::nullopt;
                }
                if (formula[i] == '"') {
                    if (i + 1 < formula.size() && formula[i + 1] == '"') {
                        literal += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += formula[i++];
            }
            terms.emplace_back(true, literal);
        } else {
            // A reference runs up to an '&' or a blank. "A1 B1" yields A1, then fails below
            // because 'B' is not '&'.
            const std::size_t start = i;
            while (i < formula.size() && formula[i] != '&' &&
                   !std::isspace(static_cast<unsigned char>(formula[i]))) {
                ++i;
            }
            terms.emplace_back(false, formula.substr(start, i - start));
        }
        skipBlanks();
        if (i >= formula.size()) {
            return terms;
        }
        if (formula[i] != '&') {
            return std::nullopt;
        }
        ++i;
    }
}

// Text is returned as is, and a number is formatted. Any other value, such as an empty cell's,
// shows as empty text.
std::string ValueText(const CCellValue& value, const std::string& numberFormat) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return FormatCellNumber(*number, numberFormat);
    }
    return {};
}

}  // namespace

std::string FormatCellNumber(double value, const std::string& numberFormat) {
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    // "0", "0.0", "0.00", ...: that many decimals. Written as printf would in the C locale,
    // without its cost: a report formats every one of many thousands of sample cells.
    const std::size_t point = numberFormat.find('.');
    // Counts the characters after the point: "0.00" has size 4 and point 1, which gives 2
    // decimals.
    const std::size_t decimals = point == std::string::npos ? 0 : numberFormat.size() - point - 1;
    // Fixed form applies only to "0", or to "0." followed by zeros alone, at most 12 characters
    // long. Anything else, such as "" or "0%", uses 10 significant digits. For example, 3.14159
    // gives "3.14" with "0.00" and "3.14159" with "".
    const bool fixed = numberFormat.rfind('0', 0) == 0 && numberFormat.size() <= 12 &&
                       (point == std::string::npos ? numberFormat == "0" : point == 1) &&
                       numberFormat.find_first_not_of('0', point + 1) == std::string::npos;
    char buffer[512];
    const auto [end, error] =
        fixed
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                            static_cast<int>(decimals))
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    if (error == std::errc()) {
        return std::string(buffer, end);
    }
    // If to_chars reports an error, the printf-style formatter is used with the same precision.
    return fixed ? FormatC("%.*f", static_cast<int>(decimals), value) : FormatC("%.10g", value);
}

CCellValue CWorkbook::Value(const CWorksheet& sheet, const CCellPos& pos) const {
    // Starts at depth 0; ValueAt adds one each time it enters a formula.
    return ValueAt(sheet, pos, 0);
}

CCellValue CWorkbook::ValueAt(const CWorksheet& sheet, const CCellPos& pos, int depth) const {
    const CCell* cell = sheet.Find(pos);
    // A missing cell yields the default, empty value.
    if (cell == nullptr) {
        return {};
    }
    if (cell->m_strFormula.empty()) {
        return cell->m_value;
    }
    return Evaluate(sheet, cell->m_strFormula, depth + 1);
}

CCellValue CWorkbook::Evaluate(const CWorksheet& sheet, const std::string& formula,
                               int depth) const {
    if (depth > kMaxFormulaDepth) {
        return std::string("#REF!");
    }
    const auto terms = SplitFormula(formula);
    if (!terms) {
        return std::string("#NAME?");
    }
    // A lone reference keeps the target's type, so a number stays a number. The displaying cell's
    // own format is then applied to it in DisplayText.
    if (terms->size() == 1 && !terms->front().first) {
        // A lone reference shows the referenced value itself, number or text.
        const auto target = Resolve(sheet, terms->front().second);
        // A name that does not resolve, or a sheet that cannot be found, gives "#NAME?".
        const CWorksheet* targetSheet = target ? FindSheet(target->m_strSheet) : nullptr;
        if (targetSheet == nullptr) {
            return std::string("#NAME?");
        }
        // The depth is passed on unchanged, because ValueAt adds the step into the target's
        // formula.
        return ValueAt(*targetSheet, target->m_first, depth);
    }
    std::string text;
    // For example, "\"Total: \" & A1" with 2.5 in A1 gives "Total: 2.5". An empty referenced cell
    // adds nothing.
    for (const auto& [literal, term] : *terms) {
        if (literal) {
            text += term;
            continue;
        }
        const auto target = Resolve(sheet, term);
        const CWorksheet* targetSheet = target ? FindSheet(target->m_strSheet) : nullptr;
        if (targetSheet == nullptr) {
            return std::string("#NAME?");
        }
        // Joining texts shows numbers in general form, whatever the referenced cell's format.
        text += ValueText(ValueAt(*targetSheet, target->m_first, depth), "");
    }
    return text;
}

std::string CWorkbook::DisplayText(const CWorksheet& sheet, const CCellPos& pos) const {
    const CCell* cell = sheet.Find(pos);
    if (cell == nullptr) {
        return {};
    }
    return DisplayText(sheet, *cell);
}

CCellValue CWorkbook::Value(const CWorksheet& sheet, const CCell& cell) const {
    // Starts at depth 1, the same as entering through ValueAt from Value by position.
    return cell.m_strFormula.empty() ? cell.m_value : Evaluate(sheet, cell.m_strFormula, 1);
}

std::string CWorkbook::DisplayText(const CWorksheet& sheet, const CCell& cell) const {
    if (cell.m_strFormula.empty()) {
        return ValueText(cell.m_value, cell.m_format.m_strNumberFormat);
    }
    // Only a number is formatted by this cell's format. A joined formula has already become text.
    return ValueText(Value(sheet, cell), cell.m_format.m_strNumberFormat);
}

}  // namespace zv

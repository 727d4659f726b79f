#include "version_info.h"

#include <elf.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

namespace zv {
namespace {

// Copies sizeof(T) bytes at offset; the check never computes offset + sizeof(T), so a huge offset
// cannot wrap around and pass.
template <typename T>
bool ReadAt(const std::string& data, std::uint64_t offset, T& out) {
    if (offset > data.size() || data.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&out, data.data() + offset, sizeof(T));
    return true;
}

template <typename Ehdr, typename Shdr>
std::optional<std::string> FindSection(const std::string& data, const char* wanted) {
    Ehdr header{};
    // Refuses a header whose section entries are not this layout's size, or whose name-table index
    // is not one of its sections.
    if (!ReadAt(data, 0, header) || header.e_shentsize != sizeof(Shdr) ||
        header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    Shdr names{};
    if (!ReadAt(data, header.e_shoff + std::uint64_t{header.e_shstrndx} * sizeof(Shdr), names)) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section{};
        if (!ReadAt(data, header.e_shoff + std::uint64_t{i} * sizeof(Shdr), section)) {
            return std::nullopt;
        }
        // A section's name is an offset into the name-table section's bytes; a name starting past
        // the file's end is skipped.
        const std::uint64_t nameAt = std::uint64_t{names.sh_offset} + section.sh_name;
        if (nameAt >= data.size()) {
            continue;
        }
        const char* name = data.data() + nameAt;
        const std::size_t room = data.size() - nameAt;
        // A name with no zero before the file ends is skipped, so strcmp only reads a terminated
        // string inside the data.
        if (strnlen(name, room) == room || std::strcmp(name, wanted) != 0) {
            continue;
        }
        // The first section with the wanted name decides: a NOBITS section has no bytes in the
        // file, and one whose range runs past the end gives no block.
        if (section.sh_type == SHT_NOBITS || section.sh_offset > data.size() ||
            data.size() - section.sh_offset < section.sh_size) {
            return std::nullopt;
        }
        std::string block = data.substr(section.sh_offset, section.sh_size);
        // The block is stored with its terminating zero.
        block.resize(strnlen(block.c_str(), block.size()));
        return block;
    }
    return std::nullopt;
}

// Splits on newlines and drops a trailing carriage return, so CRLF blocks parse like LF ones; a
// last line without a newline is kept.
std::vector<std::string> Lines(const std::string& block) {
    std::vector<std::string> lines;
    std::istringstream in(block);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The text after "KEYWORD " on the first line starting with it.
std::optional<std::string> Statement(const std::vector<std::string>& lines, const char* keyword) {
    const std::string prefix = std::string(keyword) + " ";
    for (const auto& line : lines) {
        // A line shorter than the prefix does not match; "FILEVERSION 1,4,0,0" gives "1,4,0,0".
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return line.substr(prefix.size());
        }
    }
    return std::nullopt;
}

// The whole text must be consumed and the value must fit in 16 bits: "0x0409" in base 16 gives
// 0x0409, and "70000" in base 10 is refused.
bool ParseWord(const std::string& text, int base, std::uint16_t& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, base);
    if (*end != '\0' || value > 0xFFFF) {
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

// Strips spaces and tabs at both ends; text that is all blanks gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::string> ReadVersionBlock(const std::string& modulePath) {
    std::ifstream file(modulePath, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const std::string data((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // Too short for the identification bytes, or without the ELF magic: not an ELF file.
    if (data.size() < EI_NIDENT || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0) {
        return std::nullopt;
    }
    if (data[EI_CLASS] == ELFCLASS64) {
        return FindSection<Elf64_Ehdr, Elf64_Shdr>(data, kVersionSectionName);
    }
    if (data[EI_CLASS] == ELFCLASS32) {
        return FindSection<Elf32_Ehdr, Elf32_Shdr>(data, kVersionSectionName);
    }
    return std::nullopt;
}

std::string VersionTextFromBlock(const std::string& block) {
    // Only the first FILEVERSION line counts.
    const auto statement = Statement(Lines(block), "FILEVERSION");
    if (!statement) {
        return {};
    }
    std::array<std::uint16_t, 4> parts{};
    std::istringstream in(*statement);
    std::string part;
    std::size_t count = 0;
    // The statement must hold exactly four comma-separated decimal parts of 16 bits each; a fifth,
    // empty or bad part gives an empty result. "1, 4, 0, 0" trims to 1, 4, 0, 0.
    while (std::getline(in, part, ',')) {
        if (count == parts.size() || !ParseWord(Trim(part), 10, parts[count])) {
            return {};
        }
        ++count;
    }
    if (count != parts.size()) {
        return {};
    }
    // Kept as the two 32-bit halves the fixed information holds, high word first.
    const std::uint32_t most = (std::uint32_t{parts[0]} << 16) | parts[1];
    const std::uint32_t least = (std::uint32_t{parts[2]} << 16) | parts[3];
    char text[64];
    std::snprintf(text, sizeof text, "%i.%i.%i.%i", static_cast<int>(most >> 16),
                  static_cast<int>(most & 0xFFFF), static_cast<int>(least >> 16),
                  static_cast<int>(least & 0xFFFF));
    return text;
}

std::string CopyrightTextFromBlock(const std::string& block) {
    const auto lines = Lines(block);
    // The TRANSLATION line lists pairs of hex words; an unpaired last word ends the loop and is
    // ignored, while any word that fails to parse gives an empty result.
    const auto table = Statement(lines, "TRANSLATION");
    if (!table) {
        return {};
    }
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
    std::istringstream in(*table);
    std::string language;
    std::string codePage;
    while (in >> language >> codePage) {
        std::uint16_t lang = 0;
        std::uint16_t page = 0;
        if (!ParseWord(language, 16, lang) || !ParseWord(codePage, 16, page)) {
            return {};
        }
        pairs.emplace_back(lang, page);
    }
    for (const auto& [lang, page] : pairs) {
        char name[16];
        // A pair's string table is named by both words as eight lowercase hex digits: 0x0409 and
        // 0x04b0 give "BLOCK 040904b0".
        std::snprintf(name, sizeof name, "%04x%04x", lang, page);
        const std::string opening = std::string("BLOCK ") + name;
        bool inside = false;
        // Only the lines between the first matching BLOCK line and the next END are searched; an
        // empty LegalCopyright= lets the search move on to the next translation.
        for (const auto& line : lines) {
            if (!inside) {
                inside = line == opening;
                continue;
            }
            if (line == "END") {
                break;
            }
            static constexpr char kKey[] = "LegalCopyright=";
            if (line.compare(0, sizeof kKey - 1, kKey) == 0 && line.size() > sizeof kKey - 1) {
                return line.substr(sizeof kKey - 1);
            }
        }
    }
    return {};
}

// Each getter reads and parses the file on its own call; a missing block gives an empty string.
std::string GetVersionText(const std::string& modulePath) {
    const auto block = ReadVersionBlock(modulePath);
    return block ? VersionTextFromBlock(*block) : std::string();
}

std::string GetCopyrightText(const std::string& modulePath) {
    const auto block = ReadVersionBlock(modulePath);
    return block ? CopyrightTextFromBlock(*block) : std::string();
}

}  // namespace zv

// The version information carried inside the executable: a block of text in the ELF section
// ".zv_version" holding the fixed file version, a translation table of (language, code page)
// pairs and one string table per pair. The About box reads it at run time.
//
//   FILEVERSION 1,4,0,0
//   PRODUCTVERSION 1,4,0,0
//   TRANSLATION 0x0409 0x04b0
//   BLOCK 040904b0
//   LegalCopyright=...
//   END
#pragma once

#include <optional>
#include <string>

namespace zv {

// The name of the section that holds the block.
inline constexpr const char* kVersionSectionName = ".zv_version";

// The block stored in the named section of the ELF file at path, or none.
std::optional<std::string> ReadVersionBlock(const std::string& modulePath);

// The fixed file version as "major.minor.build.revision", or empty when the block has none.
std::string VersionTextFromBlock(const std::string& block);
// The "LegalCopyright" text of the first translation whose string table has a non-empty one,
// or empty.
std::string CopyrightTextFromBlock(const std::string& block);

// The same, read from the executable at modulePath; empty when anything fails.
std::string GetVersionText(const std::string& modulePath);
std::string GetCopyrightText(const std::string& modulePath);

}  // namespace zv

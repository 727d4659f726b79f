// The files of a published site, kept in a folder of their own. A file is written only when
// what it would hold differs from what the site's list says it holds (or it is gone), each
// through the same safe replace as the job files, so that a reader sees the old file or the new
// one and never half of either. The files written are forced to disk together, then the list
// (".zevodu-site") is written; files of the last publish that are no longer part of the site are
// removed after it. The list also keeps what was made of each run (CRunJudged), so that the
// next publish reads whole only the runs that changed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/output_file.h"
#include "publish/publish_run.h"

namespace zv {

// Why the site could not be published, in words for the user.
class CPublishError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kSiteListName = ".zevodu-site";

// One file of the site: what it must hold (its mark), and how it is written when it does not.
struct CSiteFile {
    std::string m_strPath;  // relative to the site's folder, '/'-separated
    std::uint64_t m_nMark = 0;
    std::string m_strContent;  // written as it stands when there is no maker
    // Fills the temporary file it is given (a writer that needs a name); throws on failure.
    std::function<void(const std::string& temporary)> m_make;
};

class CSiteFiles {
public:
    // Makes the folder when it is missing. Refuses a folder that holds anything but a site this
    // program published, and a site another publish is writing. Throws CPublishError.
    CSiteFiles(std::string folder, std::vector<CProtectedFile> inputs);
    ~CSiteFiles();
    CSiteFiles(const CSiteFiles&) = delete;
    CSiteFiles& operator=(const CSiteFiles&) = delete;

    // Whether path must be written for it to hold what mark names: the last publish did not
    // leave it so, or it is gone.
    bool NeedsWriting(const std::string& path, std::uint64_t mark) const;
    // What the last publish made of the run of this id; null when it kept nothing of it.
    const CRunJudged* KeptRun(const std::string& runId) const;

    // Makes the site of files, in their order (the index last): first the list forgets every
    // file about to change, then each is written, then the list is written anew and the files
    // of the last publish that are no longer part of the site are removed. A file that is no
    // regular file or is one the program reads is refused before anything is written. Throws
    // CPublishError; what was written stays, the list never claims more than is there.
    // runs: what this publish made of each run, by run id (plain ids only), kept with the list.
    void Publish(const std::vector<CSiteFile>& files,
                 std::unordered_map<std::string, CRunJudged> runs = {});

    // Files with a maker are made on this many threads at once (their makers must allow it),
    // before the others; 1 by default.
    void SetMakers(std::size_t threads) { m_nMakers = threads < 1 ? 1 : threads; }

    std::size_t Written() const { return m_nWritten; }
    std::size_t Removed() const { return m_nRemoved; }
    const std::string& Folder() const { return m_strFolder; }

private:
    std::string Full(const std::string& path) const;
    void WriteList(const std::map<std::string, std::uint64_t>& entries,
                   const std::unordered_map<std::string, CRunJudged>& runs);
    void MakeFoldersOf(const std::string& path);
    void WriteFile(const CSiteFile& file) const;
    void WriteMade(const std::vector<const CSiteFile*>& made);

    std::string m_strFolder;
    std::vector<CProtectedFile> m_inputs;
    int m_nLock = -1;
    std::map<std::string, std::uint64_t> m_old;  // as the last publish left the site
    std::unordered_map<std::string, CRunJudged> m_oldRuns;
    std::set<std::string> m_folders;
    std::size_t m_nWritten = 0;
    std::size_t m_nRemoved = 0;
    std::size_t m_nMakers = 1;
};

// The mark of a content: its FNV-1a hash.
std::uint64_t ContentMark(std::string_view content);

}  // namespace zv

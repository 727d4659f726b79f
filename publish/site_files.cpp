/*
 * Keeps a site folder in step with a list file that names every file with the mark of its content,
 * together with what was judged of each run. The constructor makes or checks the folder, takes an
 * exclusive lock held until destruction, and reads the list into m_old and m_oldRuns, which
 * NeedsWriting and KeptRun answer from. Publish first drops the files about to change from the
 * list, then writes them, with made files on several threads, and syncs the file system. It then
 * writes the new list and removes files no longer listed. The list therefore never pairs a mark
 * with content that is not yet on disk.
 */
#include "site_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/bounded_file.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "job/mirror_file.h"
#include "job/text_lines.h"
#include "publish/publish_run.h"

namespace zv {
namespace {

// The first version kept no runs; its lists are read as they stand.
constexpr const char* kListHeading = "Zevodu site 2";
// A list with the older heading is still read; WriteList always writes the newer one.
constexpr const char* kListHeadingBefore = "Zevodu site 1";
constexpr const char* kLockName = ".zevodu-site.lock";
// The list of a site of 100,000 tanks is a few MB.
constexpr std::size_t kMaxListBytes = 64u << 20;

// A name this program gives a file of the site: at most one folder deep, letters, digits, '.',
// '_' and '-', no part beginning with a dot. The list is read back and its files removed, so a
// list that names anything else is refused rather than followed.
bool IsSitePath(const std::string& path) {
    // Example: "tank/a-1.html" passes. "a/b/c" fails at its third part, "a/" at its empty last
    // part, and ".x" at a part beginning with a dot; an empty path fails too.
    std::size_t parts = 0;
    std::size_t start = 0;
    // The <= makes a trailing '/' yield an empty last part, which is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part[0] == '.' || ++parts > 2) {
            return false;
        }
        for (const char c : part) {
            const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                               (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-';
            if (!plain) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// "run <id> <listing mark> <fingerprint>\t<status>\t<why no record>"
bool ParseRunLine(const std::string& line, std::string& id, CRunJudged& run) {
    const std::size_t tab = line.find('\t');
    const std::size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    // The 34 characters before the first tab are a space, 16 hex digits, a space and 16 more. A
    // first tab at 39 or later leaves at least one character of id after "run ", and a missing
    // second tab refuses the line.
    if (line.rfind("run ", 0) != 0 || tab2 == std::string::npos || tab < 4 + 1 + 34) {
        return false;
    }
    id = line.substr(4, tab - 4 - 34);
    const std::string marks = line.substr(tab - 34, 34);
    char* end = nullptr;
    run.m_nListingMark = std::strtoull(marks.c_str() + 1, &end, 16);
    // Each mark must end exactly after 16 characters, with a space before and after the first
    // mark.
    const bool listingMark = end == marks.c_str() + 17 && marks[0] == ' ' && marks[17] == ' ';
    run.m_nFingerprint = std::strtoull(marks.c_str() + 18, &end, 16);
    const bool fingerprint = end == marks.c_str() + 34;
    run.m_strStatus = line.substr(tab + 1, tab2 - tab - 1);
    run.m_strNoRecord = line.substr(tab2 + 1);
    // The status holds only letters and '-', so it can never contain a tab or newline; the reason
    // may hold anything but a tab.
    const bool word = std::all_of(run.m_strStatus.begin(), run.m_strStatus.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    });
    return listingMark && fingerprint && word && IsPlainId(id) &&
           run.m_strNoRecord.find('\t') == std::string::npos;
}

// A reason on one line of the list.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // Control characters and DEL become spaces, so a newline or tab in a reason can neither
        // split its line nor add a field.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return text;
}

std::string ErrorText(const std::exception& error) {
    if (const auto* file = dynamic_cast<const CFileException*>(&error)) {
        return file->ErrorText();
    }
    return error.what();
}

}  // namespace

std::uint64_t ContentMark(std::string_view content) {
    return Fnv1a(content);
}

CSiteFiles::CSiteFiles(std::string folder, std::vector<CProtectedFile> inputs)
    : m_strFolder(std::move(folder)), m_inputs(std::move(inputs)) {
    namespace fs = std::filesystem;
    // Trailing slashes are dropped but "/" stays "/", so Full joins with exactly one '/' except at
    // the root.
    while (m_strFolder.size() > 1 && m_strFolder.back() == '/') {
        m_strFolder.pop_back();
    }
    if (m_strFolder.empty()) {
        throw CPublishError("the site needs a folder");
    }
    std::error_code error;
    const fs::file_status status = fs::status(m_strFolder, error);
    // fs::status follows links, so a link to a folder is taken as that folder.
    if (status.type() == fs::file_type::not_found) {
        fs::create_directories(m_strFolder, error);
        if (error) {
            throw CPublishError("the folder " + m_strFolder + " cannot be made: " +
                                error.message());
        }
    } else if (error) {
        throw CPublishError(m_strFolder + ": " + error.message());
    } else if (status.type() != fs::file_type::directory) {
        throw CPublishError(m_strFolder + " is not a folder");
    }
    const std::string listPath = Full(kSiteListName);
    struct stat listStatus {};
    // lstat does not follow links, so a link in the list's place counts as a list, and that list
    // is then read with links refused.
    if (::lstat(listPath.c_str(), &listStatus) != 0) {
        // No list: only an empty folder becomes a site, so that nothing of the user's is ever
        // replaced or removed.
        fs::directory_iterator entries(m_strFolder, error);
        if (error) {
            throw CPublishError(m_strFolder + ": " + error.message());
        }
        // Only an empty folder, or one that holds just the lock file left by a publish stopped
        // before its list was written, may become a site.
        if (entries != fs::directory_iterator() &&
            !(entries->path().filename() == kLockName &&
              std::next(entries) == fs::directory_iterator())) {
            throw CPublishError(m_strFolder +
                                " holds files that are not a site Zevodu published; publish "
                                "into a new or empty folder");
        }
    }
    // O_NOFOLLOW refuses a link in the lock file's place. The descriptor is kept until the
    // destructor, and closing it releases the lock.
    m_nLock = ::open(Full(kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_nLock < 0) {
        throw CPublishError("the site in " + m_strFolder + " cannot be locked: " +
                            std::strerror(errno));
    }
    // Non-blocking, so a second publish into the same folder fails at once instead of waiting.
    if (::flock(m_nLock, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_nLock);
        m_nLock = -1;
        throw CPublishError("another publish is writing the site in " + m_strFolder);
    }
    // Looked at again under the lock, since another publish may have written the list since the
    // first look.
    if (::lstat(listPath.c_str(), &listStatus) != 0) {
        // From now on the folder is a site, even when this publish is stopped before its end.
        WriteList({}, {});
        return;
    }
    const CFileReadResult list = ReadRegularFile(listPath, kMaxListBytes, ELinks::refuse);
    if (!list.Ok()) {
        throw CPublishError(listPath + " cannot be read: " + list.Reason(kMaxListBytes));
    }
    bool first = true;
    bool broken = false;
    // The first line must be a known heading, and each later line is either a run line or a file
    // line. A single bad line marks the whole list broken.
    ForEachTextLine(list.m_strText, [&](std::string_view line) {
        if (first) {
            broken = line != kListHeading && line != kListHeadingBefore;
            first = false;
            return;
        }
        const std::string text(line);
        if (text.rfind("run ", 0) == 0) {
            std::string id;
            CRunJudged run;
            broken = broken || !ParseRunLine(text, id, run);
            m_oldRuns[id] = std::move(run);
            return;
        }
        // "<16 hex digits> <path>"
        char* end = nullptr;
        const unsigned long long mark = std::strtoull(text.c_str(), &end, 16);
        // At least 18 characters: 16 hex digits, a space, and a path of one character or more that
        // IsSitePath accepts.
        if (text.size() < 18 || end != text.c_str() + 16 || text[16] != ' ' ||
            !IsSitePath(text.substr(17))) {
            broken = true;
            return;
        }
        m_old[text.substr(17)] = mark;
    });
    // first still being true means the list had no line at all.
    if (first || broken) {
        throw CPublishError(listPath +
                            " is not a list Zevodu wrote; publish into a new or empty folder");
    }
}

CSiteFiles::~CSiteFiles() {
    if (m_nLock >= 0) {
        ::close(m_nLock);
    }
}

std::string CSiteFiles::Full(const std::string& path) const {
    return m_strFolder + "/" + path;
}

// A matching mark is not enough: the file must still be a regular file, so a deleted file, or one
// replaced by a link or folder, is written again.
bool CSiteFiles::NeedsWriting(const std::string& path, std::uint64_t mark) const {
    const auto known = m_old.find(path);
    if (known == m_old.end() || known->second != mark) {
        return true;
    }
    struct stat status {};
    return ::lstat(Full(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode);
}

// One level is enough, since IsSitePath allows at most one folder. Folders already made are
// remembered, so each is checked once per CSiteFiles.
void CSiteFiles::MakeFoldersOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return;
    }
    const std::string folder = path.substr(0, slash);
    if (m_folders.count(folder) > 0) {
        return;
    }
    const std::string full = Full(folder);
    // EEXIST is accepted only if lstat then shows a real folder, not a link or a file.
    if (::mkdir(full.c_str(), 0777) != 0 && errno != EEXIST) {
        throw CPublishError("the folder " + full + " cannot be made: " + std::strerror(errno));
    }
    struct stat status {};
    if (::lstat(full.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw CPublishError(full + " is not a folder");
    }
    m_folders.insert(folder);
}

// The pointer stays valid until Publish replaces m_oldRuns.
const CRunJudged* CSiteFiles::KeptRun(const std::string& runId) const {
    const auto kept = m_oldRuns.find(runId);
    return kept == m_oldRuns.end() ? nullptr : &kept->second;
}

void CSiteFiles::WriteList(const std::map<std::string, std::uint64_t>& entries,
                           const std::unordered_map<std::string, CRunJudged>& runs) {
    // Files come in path order, as the std::map keeps them, followed by the run lines.
    std::string text = std::string(kListHeading) + "\n";
    text.reserve(entries.size() * 48 + runs.size() * 96);
    for (const auto& [path, mark] : entries) {
        text += FormatC("%016llx ", static_cast<unsigned long long>(mark)) + path + "\n";
    }
    // In the order of their ids, so that two lists of the same site read alike.
    std::vector<const std::pair<const std::string, CRunJudged>*> sorted;
    sorted.reserve(runs.size());
    for (const auto& entry : runs) {
        sorted.push_back(&entry);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : sorted) {
        const auto& [id, run] = *entry;
        // A run without a plain id is left out, because ParseRunLine would refuse the list that
        // held it.
        if (!IsPlainId(id)) {
            continue;
        }
        text += "run " + id +
                FormatC(" %016llx %016llx\t", static_cast<unsigned long long>(run.m_nListingMark),
                        static_cast<unsigned long long>(run.m_nFingerprint)) +
                run.m_strStatus + "\t" + OneLine(run.m_strNoRecord) + "\n";
    }
    CMirrorFile file;
    try {
        file.Open(Full(kSiteListName), CMirrorFile::Mode::write);
        file.Write(text);
        file.Close();
    } catch (const CFileException& error) {
        throw CPublishError(Full(kSiteListName) + " cannot be written: " + error.ErrorText());
    }
}

void CSiteFiles::WriteFile(const CSiteFile& file) const {
    CMirrorFile output;
    // The forcing to disk is left to Publish's syncfs, which covers all the site's files at once.
    output.SyncLater();
    try {
        output.Open(Full(file.m_strPath), CMirrorFile::Mode::write);
        // A made file, such as a printed record, is written by its make into the output's
        // temporary path; any other file gets its content.
        if (file.m_make) {
            file.m_make(output.GetTempPath());
        } else {
            output.Write(file.m_strContent);
        }
        output.Close();
    } catch (const std::exception& error) {
        // Any std::exception, the printer's included, aborts the output and becomes a
        // CPublishError naming the file.
        output.Abort();
        throw CPublishError(Full(file.m_strPath) + " was not written: " + ErrorText(error));
    }
}

// The made files (records) cost far more than the pages: each thread takes the next one until
// all are written or one fails; then the others stop after the one they are making.
void CSiteFiles::WriteMade(const std::vector<const CSiteFile*>& made) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> written{0};
    std::mutex failing;
    std::optional<CPublishError> failure;
    const auto work = [&] {
        // Each index is taken once across all threads. A failure sets next to the end, so the
        // others stop after the file they are writing, and only the first failure is kept.
        for (std::size_t at = next++; at < made.size(); at = next++) {
            try {
                WriteFile(*made[at]);
                ++written;
            } catch (const CPublishError& error) {
                const std::lock_guard<std::mutex> lock(failing);
                if (!failure) {
                    failure = error;
                }
                next = made.size();
            }
        }
    };
    // Example: four makers and ten records start three threads besides the caller. With m_nMakers
    // at 0 or 1 no thread starts, and the caller writes every file.
    const std::size_t count = std::min(m_nMakers, made.size());
    std::vector<std::thread> threads;
    try {
        for (std::size_t i = 1; i < count; ++i) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked: the others share the work.
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Files written before a failure are counted too.
    m_nWritten += written;
    if (failure) {
        throw *failure;
    }
}

void CSiteFiles::Publish(const std::vector<CSiteFile>& files,
                         std::unordered_map<std::string, CRunJudged> runs) {
    std::vector<const CSiteFile*> changed;
    std::map<std::string, std::uint64_t> entries;
    for (const CSiteFile& file : files) {
        // Every path must pass IsSitePath and appear once; a duplicate path fails emplace.
        if (!IsSitePath(file.m_strPath) || !entries.emplace(file.m_strPath, file.m_nMark).second) {
            throw CPublishError("the site cannot hold a file named " + file.m_strPath);
        }
        if (NeedsWriting(file.m_strPath, file.m_nMark)) {
            const std::string full = Full(file.m_strPath);
            // A non-empty refusal stops the publish before any file is written.
            if (const std::string refusal = OutputRefusal(full, m_inputs); !refusal.empty()) {
                throw CPublishError(refusal);
            }
            changed.push_back(&file);
        }
    }
    if (!changed.empty()) {
        // Before anything is written, the files about to be replaced leave the list, so a publish
        // stopped halfway leaves no entry whose file no longer matches its mark; the next publish
        // writes them again.
        std::map<std::string, std::uint64_t> unchanged = m_old;
        for (const CSiteFile* file : changed) {
            unchanged.erase(file->m_strPath);
        }
        // Rewritten only when a changed file was listed; new files need no change to the list.
        if (unchanged.size() != m_old.size()) {
            WriteList(unchanged, m_oldRuns);
            m_old = std::move(unchanged);
        }
    }
    std::vector<const CSiteFile*> made;
    for (const CSiteFile* file : changed) {
        // Folders are made first, on this thread, so the print threads never race to make them.
        MakeFoldersOf(file->m_strPath);
        if (file->m_make) {
            made.push_back(file);
        }
    }
    // Printed records go first on several threads, then the other files in the order given, so
    // index.html is written last.
    WriteMade(made);
    for (const CSiteFile* file : changed) {
        if (!file->m_make) {
            WriteFile(*file);
            ++m_nWritten;
        }
    }
    if (!changed.empty()) {
        // The files reach the disk together, before the list says they hold their content.
        const int folder = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // errno is saved at once, before close can change it.
        const bool synced = folder >= 0 && ::syncfs(folder) == 0;
        const int error = errno;
        if (folder >= 0) {
            ::close(folder);
        }
        if (!synced) {
            throw CPublishError("the site in " + m_strFolder + " could not be written to disk: " +
                                std::strerror(error));
        }
    }
    // The list is rewritten when any file was written, or when any entry or kept run differs from
    // the old list.
    if (!changed.empty() || entries != m_old || runs != m_oldRuns) {
        WriteList(entries, runs);
    }
    for (const auto& [path, mark] : m_old) {
        // Old files left out of the site are removed only after the new list no longer names them.
        // A failing unlink is neither counted nor reported.
        if (entries.count(path) == 0 && ::unlink(Full(path).c_str()) == 0) {
            ++m_nRemoved;
        }
    }
    m_old = std::move(entries);
    m_oldRuns = std::move(runs);
}

}  // namespace zv

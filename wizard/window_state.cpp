/*
 * Keeps the recent jobs and the window geometry in a small text file: one "recent=" line per job,
 * latest first, then at most one "geometry=" line. Load clears everything and rebuilds it from the
 * file, and Save writes the whole text back from memory. Every value must be non-empty and free of
 * line breaks. Error holds the reason the latest Load or Save failed, and each of them clears it
 * first.
 */
#include "window_state.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "base/bounded_file.h"
#include "base/framework_exceptions.h"
#include "base/path_helpers.h"
#include "job/mirror_file.h"

namespace zv {
namespace {

// Eight paths and a geometry are far below this; anything larger is not our file.
constexpr std::size_t kMaxStateBytes = 64 * 1024;
constexpr const char* kRecentKey = "recent=";
constexpr const char* kGeometryKey = "geometry=";

bool StartsWith(const std::string& text, const char* prefix) {
    // rfind from position 0 matches only at the very start: "geometry=abc" matches "geometry=",
    // but "xgeometry=abc" does not.
    return text.rfind(prefix, 0) == 0;
}

// A value must stay on its line: a name with a line break cannot be kept.
bool FitsOnLine(const std::string& value) {
    return !value.empty() && value.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

CWindowState::CWindowState(std::string path) : m_strPath(std::move(path)) {}

void CWindowState::Load() {
    m_recentJobs.clear();
    m_strGeometry.clear();
    m_strError.clear();
    if (m_strPath.empty()) {
        return;
    }
    const CFileReadResult file = ReadRegularFile(m_strPath, kMaxStateBytes);
    if (!file.Ok()) {
        // A file that is missing at open time (ENOENT), as on a first run, leaves Error empty;
        // every other read failure is reported.
        if (!(file.m_error == EFileReadError::open && file.m_nErrno == ENOENT)) {
            m_strError = m_strPath + ": " + file.Reason(kMaxStateBytes);
        }
        return;
    }
    std::istringstream lines(file.m_strText);
    std::string line;
    while (std::getline(lines, line)) {
        if (StartsWith(line, kRecentKey)) {
            const std::string path = line.substr(std::strlen(kRecentKey));
            // File order is kept, but duplicates, empty values and entries past the limit are
            // dropped, so a file with ten distinct recent lines loads only its first eight.
            if (FitsOnLine(path) && m_recentJobs.size() < kMaxRecentJobs &&
                std::find(m_recentJobs.begin(), m_recentJobs.end(), path) == m_recentJobs.end()) {
                m_recentJobs.push_back(path);
            }
        } else if (StartsWith(line, kGeometryKey)) {
            // When a file has several geometry lines, the last one wins.
            m_strGeometry = line.substr(std::strlen(kGeometryKey));
        }
    }
}

bool CWindowState::Save() {
    m_strError.clear();
    if (m_strPath.empty()) {
        m_strError = "no folder to keep the window's state in (HOME is not set)";
        return false;
    }
    std::string text;
    for (const std::string& path : m_recentJobs) {
        text += kRecentKey + path + "\n";
    }
    if (!m_strGeometry.empty()) {
        text += kGeometryKey + m_strGeometry + "\n";
    }
    std::error_code error;
    // With an error_code this call does not throw, and a folder that already exists is not an
    // error.
    std::filesystem::create_directories(FolderOf(m_strPath), error);
    if (error) {
        m_strError = FolderOf(m_strPath) + ": " + error.message();
        return false;
    }
    CMirrorFile file;
    try {
        file.Open(m_strPath, CMirrorFile::Mode::write);
        file.Write(text);
        file.Close();
    } catch (const CException& failure) {
        m_strError = failure.ErrorText();
        return false;
    }
    return true;
}

void CWindowState::AddRecentJob(const std::string& path) {
    if (!FitsOnLine(path)) {
        return;
    }
    // Removing the entry before inserting moves it to the front: adding "b" to [a, b, c] gives [b,
    // a, c], and a ninth distinct entry pushes the oldest off the back.
    RemoveRecentJob(path);
    m_recentJobs.insert(m_recentJobs.begin(), path);
    if (m_recentJobs.size() > kMaxRecentJobs) {
        m_recentJobs.resize(kMaxRecentJobs);
    }
}

void CWindowState::RemoveRecentJob(const std::string& path) {
    m_recentJobs.erase(std::remove(m_recentJobs.begin(), m_recentJobs.end(), path),
                       m_recentJobs.end());
}

void CWindowState::SetGeometry(const std::string& geometry) {
    // An unusable geometry clears the stored one, so Save then writes no geometry line.
    m_strGeometry = FitsOnLine(geometry) ? geometry : std::string();
}

std::string DefaultWindowStatePath(const std::string& application) {
    std::string folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute XDG_STATE_HOME is used; an empty or relative value falls back to HOME.
    if (state != nullptr && state[0] == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            return std::string();
        }
        folder = std::string(home) + "/.local/state";
    }
    return folder + "/Tenvik/" + application + ".state";
}

}  // namespace zv

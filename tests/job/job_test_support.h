// Helpers the job-file tests share: a reporter that keeps the texts, one that stops a save for
// a kill, a scratch folder, and whole-file reading and writing.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "job/error_reporter.h"

namespace zv::testing {

class CaptureReporter : public CErrorReporter {
public:
    void ReportError(const std::string& text) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};

// Stops the save at the n-th file whose new content is complete, tells the parent and waits to
// be killed there.
class CStopAtReplace : public CaptureReporter {
public:
    CStopAtReplace(int stopAt, int readyFd) : m_nStopAt(stopAt), m_nReadyFd(readyFd) {}
    void ReportReplacing(const std::string&) override {
        if (m_nSeen++ == m_nStopAt) {
            (void)!::write(m_nReadyFd, "r", 1);
            for (;;) {
                ::pause();
            }
        }
    }

private:
    int m_nStopAt;
    int m_nReadyFd;
    int m_nSeen = 0;
};

// Runs save in a child process, killed once the save has reached its file numbered stopAt
// (from 0). False when the child ended before it got there.
template <typename Save>
bool KillSaveAtFile(int stopAt, Save save) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        CStopAtReplace stopper(stopAt, ready[1]);
        save(stopper);
        ::_exit(0);
    }
    char signal = 0;
    const bool reached = child > 0 && ::read(ready[0], &signal, 1) == 1;
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(ready[0]);
    ::close(ready[1]);
    return reached;
}

// The files whose temporaries are left among these names (temporaries are ".<target>.~...").
inline std::vector<std::string> LeftTemporaryTargets(const std::vector<std::string>& names) {
    std::vector<std::string> targets;
    for (const std::string& name : names) {
        if (name[0] == '.') {
            targets.push_back(name.substr(1, name.find(".~") - 1));
        }
    }
    return targets;
}

// A fresh folder under /tmp, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/zv_job_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made == nullptr ? std::string() : std::string(made);
    }
    ~ScratchFolder() { RemoveTree(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Names of the entries, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(m_path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void RemoveTree(const std::string& path) {
        if (path.empty()) {
            return;
        }
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            if (DIR* dir = ::opendir(path.c_str())) {
                while (const dirent* entry = ::readdir(dir)) {
                    const std::string name = entry->d_name;
                    if (name != "." && name != "..") {
                        RemoveTree(path + "/" + name);
                    }
                }
                ::closedir(dir);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

    std::string m_path;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace zv::testing

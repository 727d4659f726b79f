// A fresh temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

namespace zv {

class CTestDir {
public:
    CTestDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zevodu-acq-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place with a unique suffix and creates the folder; if it
        // fails, m_path stays empty.
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~CTestDir() {
        // The error_code overload of remove_all keeps the destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copies are deleted so that only one object ever removes the folder.
    CTestDir(const CTestDir&) = delete;
    CTestDir& operator=(const CTestDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace zv

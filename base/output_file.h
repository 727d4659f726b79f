// Every file the program writes, checked in one place before anything is written: a new path or
// a regular file only (a FIFO would hold the write until someone reads it, a device would swallow
// it), and never a file the program reads, whatever name or link leads to it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zv {

// A file the program reads and must never write over, and what it is in words for the refusal:
// "a file of the job (/jobs/Smith.ul1)", "the recording /data/site12.raw".
struct CProtectedFile {
    std::string m_strPath;
    std::string m_strWhat;
};

// Why path must not be written, in one sentence naming it; empty when it may be. An input is
// the same file when it has the same device and inode, whatever its name: a link, a hard link,
// a relative path or another spelling of the folder. A link to a device is refused like one.
// An input that does not exist yet is refused by name: a new file where the tester would later
// read it (the same name in the same folder, links followed).
std::string OutputRefusal(const std::string& path, const std::vector<CProtectedFile>& inputs);

// Whether a and b are one file: the same device and inode, or, while neither exists, the same
// place (folder and name, links followed).
bool SameFile(const std::string& a, const std::string& b);

// A SQLite database with the -wal and -shm files it is read with, all under one description.
std::vector<CProtectedFile> DatabaseFiles(const std::string& path, const std::string& what);

// Opens path to append to it, creating it when absent, without blocking on it: only a regular
// file is opened. Throws CFileException naming path (notRegularFile for a FIFO or a device).
std::FILE* OpenForAppend(const std::string& path);

}  // namespace zv

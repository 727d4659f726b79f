// The files behind the Input dialog: the board file read into its edit model, and Save as one
// transaction over the board file and the settings file.
#pragma once

#include <string>

#include "acquisition/board_file_model.h"

namespace zv {

class CErrorReporter;
class CSettingsStore;

// Reads the model's board file (an empty path: there is no folder for one) and loads it.
void ReadBoardFile(CBoardFileModel& model);

// Writes what the model says Save writes: first the board file with the edits, read again so
// that what changed in it meanwhile stays too, then the board and channel picked into the
// settings. Each file is replaced whole, never over a file the boards read. False with a sentence
// naming the file that could not be written; a file written before it stays written. watcher,
// when given, hears of each replacement just before it.
bool SaveInputFiles(CBoardFileModel& model, CSettingsStore& store, int board,
                    const std::string& channelText, std::string& error,
                    CErrorReporter* watcher = nullptr);

}  // namespace zv

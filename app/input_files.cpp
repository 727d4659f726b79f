/*
 * Reads the board configuration file into its edit model and saves the model's edits and picks.
 * ReadBoardFile hands the model the file's text, whether it exists, and any read error, all in one
 * Load. SaveInputFiles writes the board file first and the settings file second. It tells the
 * model of each write only after that write succeeds, and returns at the first failure.
 */
#include "input_files.h"

#include <QString>

#include "acquisition/sim_boards.h"
#include "base/string_table.h"
#include "edited_file.h"
#include "settings_store.h"

namespace zv {
namespace {

constexpr const char* kBoardFile = "the board configuration file";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void ReadBoardFile(CBoardFileModel& model) {
    std::string text;
    bool exists = false;
    std::string error;
    if (model.Path().empty()) {
        error =
            "There is no folder for a board configuration file: neither "
            "XDG_CONFIG_HOME nor HOME is set.";
    } else if (!ReadEditedFile(Q(model.Path()), kBoardFile, kMaxBoardFileBytes, text, exists,
                               error)) {
        // A read that fails is loaded as a file that exists, carrying the error, and is not
        // treated as a missing file.
        exists = true;
    }
    model.Load(std::move(text), exists, std::move(error));
}

bool SaveInputFiles(CBoardFileModel& model, CSettingsStore& store, int board,
                    const std::string& channelText, std::string& error, CErrorReporter* watcher) {
    if (model.BoardFileChanged()) {
        // The file is read again, so that what changed in it meanwhile stays too.
        std::string text;
        bool exists = false;
        if (!ReadEditedFile(Q(model.Path()), kBoardFile, kMaxBoardFileBytes, text, exists, error)) {
            return false;
        }
        const CBoardFileEdit edit = model.BoardFileText(text, exists);
        // The edits are checked against the file as it is now, so a problem stops Save before any
        // file is touched.
        if (!edit.m_strProblem.empty()) {
            error = edit.m_strProblem;
            return false;
        }
        // The board file must not be written over a recording or the settings file; each entry
        // pairs a path with the words an error uses for it.
        std::vector<CProtectedFile> inputs = model.Recordings();
        inputs.push_back({store.FileName().toStdString(), "the settings file"});
        if (!ReplaceEditedFile(Q(model.Path()), kBoardFile, edit.m_strText, error, inputs,
                               watcher)) {
            return false;
        }
        model.BoardFileSaved(edit.m_strText);
    }
    // The board and channel picked are turned into settings entries; an empty list means the
    // settings already hold them, and nothing is written.
    const std::vector<CIniChange> changes = model.PickChanges(board, channelText);
    if (!changes.empty()) {
        std::vector<CProtectedFile> inputs = model.Recordings();
        inputs.push_back({model.Path(), FormatString(kIdsBoardFileNamed, model.Path())});
        if (!store.WriteChanges(changes, error, inputs, watcher)) {
            return false;
        }
        model.PickSaved(board, channelText);
    }
    return true;
}

}  // namespace zv

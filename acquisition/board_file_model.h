// The edit state of the board file behind the Input dialog: the file as read, the boards added,
// changed and removed since, the board whose values the form is changing, the board and channel
// the tester reads and the board made its input in their place, and what Save writes. Nothing here
// touches a file or a widget: the dialog shows the rows and asks the questions, the save writes
// what the model says.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/ini_edit.h"
#include "base/output_file.h"
#include "board_file_edit.h"
#include "sim_board_config.h"

namespace zv {

// A board of the list with how it stands against the file: "new, ...", "changed, ...".
struct CBoardListRow {
    CBoardRow m_row;
    std::string m_strWhere;  // m_row.m_strWhere with its edit in front
};

// Why an edit is refused, and the field the technician is sent back to.
struct CBoardEditRefusal {
    enum class Field {
        key,      // the form's key m_nKey
        kind,     // the kind of the new board
        number,   // the number of the new board
        list,     // the board picked in the list
        channel,  // the input channel
    };
    Field m_field;
    std::size_t m_nKey = 0;
    std::string m_strText;
};

// "0 to 7", "0", "none", "as the device has".
std::string ChannelsText(int channels);

// The file a board opens for its device, and the file's group: what a technician whom the
// system refuses the device is sent to.
struct CDeviceFile {
    std::string m_strPath;   // empty when the kind opens no file of its own
    std::string m_strGroup;  // empty when the file cannot be looked at
};
// comedi's Device itself; for a sound card the ALSA card's capture file when the name tells the
// card, else the folder of the sound devices.
CDeviceFile BoardDeviceFile(const std::string& kind, const std::string& device);

// What to do after a failed Check, one sentence from the library's error code and the system's
// error number behind it (0 when not known): plug in the card or pick another device, load the
// driver, mend the permissions of file, or pick another board. change names the way to other
// values for the board (CBoardFileModel::ChangeAdvice), " with Modify" for a board of the file.
std::string CheckNextStep(const std::string& kind, const std::string& device, int error,
                          int systemError, const CDeviceFile& file,
                          const std::string& change = " with Modify");

class CBoardFileModel {
public:
    // path: the board file; loadedBoard and loadedChannel: "Input" "Board" and "Channel" as
    // the settings hold them.
    CBoardFileModel(std::string path, int loadedBoard, std::string loadedChannel);

    // The board file as read: exists false when there is none yet; readError says why it could
    // not be read (the file is then not used, nor written).
    void Load(std::string text, bool exists, std::string readError);

    const std::string& Path() const { return m_strPath; }
    bool Exists() const { return m_bExists; }
    // Why the board file, with the edits, cannot be used; empty when it can.
    const std::string& Problem() const { return m_strProblem; }
    // The boards as they stand with the edits: the file's and the new ones.
    const CSimLibraryConfig& Shown() const { return m_shown; }
    std::vector<CBoardListRow> Rows() const;
    // The recordings the boards listed play, which no save may write over.
    std::vector<CProtectedFile> Recordings() const;
    // How the board's values are changed, as the Check's advice words it: " with Modify" for a
    // board of the file, the way round Modify for a board not saved yet or the built-in one.
    std::string ChangeAdvice(int board) const;
    // The channels of the board in words; empty when it is not listed.
    std::optional<std::string> ChannelsOf(int board) const;

    int LoadedBoard() const { return m_nLoadedBoard; }
    const std::string& LoadedChannel() const { return m_strLoadedChannel; }

    // The board Save makes the tester read: the loaded one until another is made the input.
    // Adding, changing or picking a board never changes it; only UseAsInput does.
    int InputBoard() const { return m_nInput; }
    // Makes a listed board the tester's input, written at Save; refused for one not listed.
    std::optional<CBoardEditRefusal> UseAsInput(int board);
    // Whether the form, while changing a board, holds values other than the ones it was shown.
    bool FormDiffers(const CNewBoard& form) const;
    // What is not saved yet, in words ("board 3 added, the input becomes board 3"); empty when
    // nothing is. form: what the form holds while a board is being changed, or null; values
    // not applied yet count as a change of that board.
    std::string UnsavedChanges(const std::string& channelText,
                               const CNewBoard* form = nullptr) const;

    bool IsNew(int board) const;
    bool IsChanged(int board) const;
    // A board the file holds, which can be changed or removed.
    bool InFile(int board) const;
    bool CanRemove(int board) const { return IsNew(board) || InFile(board); }
    bool CanModify(int board) const { return InFile(board); }

    // The numbers a new board may take; while a board is being changed, its own alone.
    std::vector<int> FreeNumbers() const;
    bool CanAdd() const { return !FreeNumbers().empty() && m_strProblem.empty(); }

    // Lists a new board, to be written at Save; refused when a value or the file with it
    // would be.
    std::optional<CBoardEditRefusal> Add(const CNewBoard& board);

    // Starts changing a board of the file: the values its form shows, one per BoardFormKeys
    // entry (a key left out shows its default, which is what it means), or why it cannot be.
    std::optional<CBoardEditRefusal> BeginModify(int board, std::vector<std::string>& values);
    // The board whose values are being changed; -1 when the form holds a new board.
    int Modifying() const { return m_nModifying; }
    // Keeps the values of the form that differ from what BeginModify showed; the others keep
    // their lines. Ends the change unless refused; changed says whether any value differed.
    std::optional<CBoardEditRefusal> ApplyModify(const CNewBoard& form, bool& changed);
    // Ends the change, leaving the board as it was.
    void LeaveModify();

    // Why the board cannot be taken out; empty when it can.
    std::optional<CBoardEditRefusal> RemoveRefusal(int board) const;
    // Whether taking it out needs the technician's Yes (a board of the file), and the question.
    bool RemoveNeedsAsking(int board) const { return !IsNew(board); }
    std::string RemoveQuestion(int board) const;
    // Takes the board out: a new one at once, one of the file at Save.
    void Remove(int board);

    // Why "Input" "Channel" cannot be saved with the board picked; empty when it can.
    std::optional<CBoardEditRefusal> PickRefusal(int board, const std::string& channelText) const;
    // Whether Save rewrites the board file.
    bool BoardFileChanged() const { return !Edits().Empty(); }
    // The new text of the board file as it stands now (read again at Save, so that what
    // changed in it meanwhile stays too).
    CBoardFileEdit BoardFileText(const std::string& text, bool exists) const;
    // The board file holds text now; the edits are in it.
    void BoardFileSaved(std::string text);
    // The settings Save writes for the board and channel picked; none when they stand.
    std::vector<CIniChange> PickChanges(int board, const std::string& channelText) const;
    void PickSaved(int board, std::string channelText);

private:
    CBoardEdits Edits() const;
    // Lists the file's boards with the edits, and says what keeps the file from use.
    void Compose();

    std::string m_strPath;
    int m_nLoadedBoard = 0;
    std::string m_strLoadedChannel;

    std::string m_strText;       // the board file as read
    bool m_bExists = false;      // whether there is a board file yet
    std::string m_strReadError;  // why it cannot be read
    std::string m_strProblem;    // why the board file (with the edits) cannot be used
    CSimLibraryConfig m_shown;   // the boards listed: the file's and the new ones
    std::vector<CNewBoard> m_added;
    std::vector<CNewBoard> m_changed;  // as CBoardEdits
    std::vector<int> m_removed;
    int m_nInput = 0;                       // the board the technician made the input
    int m_nModifying = -1;                  // the board of the file in the form; -1: a new board
    std::vector<std::string> m_modifyFrom;  // its values as the form was filled
};

}  // namespace zv

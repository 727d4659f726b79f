/*
 * Holds the Input dialog's pending board-file edits over the last loaded file text: added, changed
 * and removed boards, the board being modified, and the chosen input. After each edit, Compose
 * reruns EditBoards and parses the result, so the list shows what Save would write. Add and
 * ApplyModify undo their edit when Compose then reports a problem. BeginModify records a form's
 * starting values, ApplyModify writes only the values that differ, and LeaveModify ends modifying.
 * Free helpers turn channel counts, device files and open errors into the dialog's wording.
 */
#include "board_file_model.h"

#include <grp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

#include "base/path_helpers.h"
#include "base/string_table.h"
#include "board_library.h"
#include "sound_card_board.h"

namespace zv {
namespace {

bool HasBoard(const std::vector<CNewBoard>& boards, int board) {
    return std::any_of(boards.begin(), boards.end(),
                       [board](const CNewBoard& b) { return b.m_nBoard == board; });
}

void EraseBoard(std::vector<CNewBoard>& boards, int board) {
    boards.erase(std::remove_if(boards.begin(), boards.end(),
                                [board](const CNewBoard& b) { return b.m_nBoard == board; }),
                 boards.end());
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Equal length is required, then each char is compared after tolower on its unsigned value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The choice a list field shows for the file's value: its own spelling, whatever the case the
// file has; the first choice when none matches.
std::string ShownChoice(const CBoardFormKey& key, const std::string& value) {
    // An empty value stands for the key's default. Example: with choices "quiet|leak|silent",
    // "LEAK" shows "leak" and "foo" shows "quiet".
    const std::string wanted = value.empty() ? std::string(key.m_pszDefault) : value;
    const std::string choices = key.m_pszChoices;
    std::string first;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = choices.find('|', start);
        // On the last choice, bar is npos, so the length wraps around and substr takes the rest of
        // the string.
        const std::string choice = choices.substr(start, bar - start);
        if (first.empty()) {
            first = choice;
        }
        if (SameIgnoringCase(choice, wanted)) {
            return choice;
        }
        if (bar == std::string::npos) {
            return first;
        }
        start = bar + 1;
    }
}

// A whole number as typed, with an optional sign; nothing else around it.
std::optional<int> ParseChannel(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes no leading '+', so one is skipped here. "+-3" is refused, because
    // from_chars would then accept the minus.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Empty text, overflow and trailing characters (such as "3x" or "+") all give no number.
    if (begin == end || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

CBoardEditRefusal AtList(std::string text) {
    return {CBoardEditRefusal::Field::list, 0, std::move(text)};
}

}  // namespace

std::string ChannelsText(int channels) {
    if (channels < 0) {
        return "as the device has";
    }
    if (channels == 0) {
        return "none";
    }
    // Examples: 8 gives "0 to 7", 1 gives "0", 0 gives "none", and -1 gives "as the device has".
    return channels == 1 ? "0" : "0 to " + std::to_string(channels - 1);
}

CDeviceFile BoardDeviceFile(const std::string& kind, const std::string& device) {
    CDeviceFile file;
    if (kind == "comedi") {
        file.m_strPath = device;
    } else if (kind == "soundcard") {
        // The sound card's device name is mapped to its file. Other kinds get no path and so no
        // group.
        file.m_strPath = SoundCardDeviceFile(device);
    }
    struct stat status {};
    // With no path, or a file stat cannot reach, the result has an empty group.
    if (file.m_strPath.empty() || ::stat(file.m_strPath.c_str(), &status) != 0) {
        return file;
    }
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    // When the group lookup fails or finds nothing, the numeric group id is shown instead.
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        file.m_strGroup = found->gr_name;
    } else {
        file.m_strGroup = std::to_string(status.st_gid);
    }
    return file;
}

std::string CheckNextStep(const std::string& kind, const std::string& device, int error,
                          int systemError, const CDeviceFile& file, const std::string& change) {
    const bool card = kind == "soundcard";
    const bool comedi = kind == "comedi";
    const std::string named = "\"" + device + "\"";
    // A permission error on a device takes precedence over the error code: the advice is about its
    // group.
    if ((card || comedi) && (systemError == EACCES || systemError == EPERM)) {
        const std::string path = file.m_strPath.empty() ? device : file.m_strPath;
        // Sound devices belong to "audio" and comedi's to "iocard" where the system says nothing.
        const std::string group = !file.m_strGroup.empty() ? file.m_strGroup
                                  : card                   ? "audio"
                                                           : "iocard";
        // A device that only root may open needs a udev rule first. Adding the user to root is not
        // advised.
        if (group == "root" || group == "0") {
            return "Check the permissions of " + path +
                   ": only root may open it. Give it a group of its own with a udev rule (" +
                   (card ? "\"audio\"" : "\"iocard\"") +
                   "), add the user to that group, and log in again.";
        }
        return "Check the permissions of " + path + ": its group is " +
               (file.m_strGroup.empty() ? "usually " : "") + "\"" + group +
               "\". Add the user to it (sudo usermod -aG " + group +
               " $USER), log in again, and Check again.";
    }
    switch (error) {
        case kErrNoDevice:
            if (comedi) {
                // These system errors mean the device file exists but no board is attached to it.
                if (systemError == ENODEV || systemError == ENXIO) {
                    return device +
                           " has no board attached: attach the board's driver with comedi_config, "
                           "or pick another device" +
                           change + ".";
                }
                return "Load the board's comedi driver (sudo modprobe DRIVER, then comedi_config "
                       "for a board that is not found by itself) so that " +
                       device + " appears, or pick another device" + change + ".";
            }
            if (card) {
                return "Plug in the card (or switch it on), or pick another device than " + named +
                       change + ".";
            }
            break;
        case kErrDeviceGone:
        case kErrNoAnswer:
        case kErrScanTimeout:
            if (card) {
                return "Plug the card in again (check its cable), then Check again; or pick "
                       "another device" +
                       change + ".";
            }
            if (comedi) {
                return "Check that the board is powered and its driver still loaded (dmesg "
                       "says), then Check again; or pick another board.";
            }
            break;
        case kErrDeviceBusy:
            if (card || comedi) {
                return "Close the program that holds " + named +
                       (file.m_strPath.empty() ? std::string()
                                               : " (fuser -v " + file.m_strPath + " names it)") +
                       ", then Check again; or pick another device" + change + ".";
            }
            break;
        case kErrNoAnalogInput:
            if (comedi) {
                return "Pick a subdevice with analog input" + change + ", or another board.";
            }
            break;
        // From here on, the advice is the same for every kind.
        case kErrBadChannel:
            return "Pick an input channel the board has, or another board.";
        case kErrBadRate:
            return "Set a rate the device can capture at" + change + ", or pick another board.";
        case kErrConfigFile:
            return "Correct the board's values" + change + ", or pick another board.";
        case kErrRecording:
            return "Pick a recording that can be read" + change + ", or another board.";
        default:
            break;
    }
    // An error this function has no advice for, or one that does not fit the board's kind, falls
    // through to here.
    return "Pick another board.";
}

CBoardFileModel::CBoardFileModel(std::string path, int loadedBoard, std::string loadedChannel)
    : m_strPath(std::move(path)),
      m_nLoadedBoard(loadedBoard),
      m_strLoadedChannel(std::move(loadedChannel)),
      m_nInput(loadedBoard) {}

// readError is non-empty when the file could not be read; Compose then shows no edits of it.
void CBoardFileModel::Load(std::string text, bool exists, std::string readError) {
    m_strText = std::move(text);
    m_bExists = exists;
    m_strReadError = std::move(readError);
    Compose();
}

CBoardEdits CBoardFileModel::Edits() const {
    return {m_removed, m_changed, m_added};
}

void CBoardFileModel::Compose() {
    m_strProblem = m_strReadError;
    if (!m_strProblem.empty()) {
        // After a failed read, an existing file shows no boards, while a missing one shows the
        // built-in board.
        m_shown = m_bExists ? CSimLibraryConfig{} : CSimLibraryConfig::BuiltIn();
    } else if (!m_bExists && Edits().Empty()) {
        m_shown = CSimLibraryConfig::BuiltIn();
    } else {
        const CBoardFileEdit edit = EditBoards(m_strText, m_bExists, Edits(), m_strPath);
        m_strProblem = edit.m_strProblem;
        // When EditBoards refuses, its text is the original, so the list shows the file as it
        // stood, and m_strProblem holds why.
        m_shown = CSimLibraryConfig::Parse(edit.m_strText, m_strPath, FolderOf(m_strPath));
    }
}

std::vector<CBoardListRow> CBoardFileModel::Rows() const {
    std::vector<CBoardListRow> rows;
    for (CBoardRow& row : BoardRows(m_shown)) {
        // New takes precedence over changed in the label.
        std::string where = IsNew(row.m_nBoard)       ? "new, " + row.m_strWhere
                            : IsChanged(row.m_nBoard) ? "changed, " + row.m_strWhere
                                                      : row.m_strWhere;
        rows.push_back({std::move(row), std::move(where)});
    }
    return rows;
}

std::vector<CProtectedFile> CBoardFileModel::Recordings() const {
    std::vector<CProtectedFile> files;
    for (const CSimBoardConfig& board : m_shown.m_boards) {
        // Only installed boards that play a recording are listed, each with its name text.
        if (board.m_bInstalled && !board.m_strRecording.empty()) {
            files.push_back(
                {board.m_strRecording, FormatString(kIdsRecordingNamed, board.m_strRecording)});
        }
    }
    return files;
}

std::optional<std::string> CBoardFileModel::ChannelsOf(int board) const {
    for (const CBoardRow& row : BoardRows(m_shown)) {
        if (row.m_nBoard == board) {
            return ChannelsText(row.m_nChannels);
        }
    }
    return std::nullopt;
}

// The text is appended to CheckNextStep's advice as its change argument. It tells how this board's
// values can be altered in the dialog.
std::string CBoardFileModel::ChangeAdvice(int board) const {
    if (InFile(board)) {
        return " with Modify";
    }
    if (IsNew(board)) {
        return " (Remove the board, then Add it again)";
    }
    return " (Add a board " + std::to_string(board) + " in its place)";
}

bool CBoardFileModel::IsNew(int board) const {
    return HasBoard(m_added, board);
}

bool CBoardFileModel::IsChanged(int board) const {
    return HasBoard(m_changed, board);
}

// A board added in this session is not yet in the file, even where its number is taken.
bool CBoardFileModel::InFile(int board) const {
    return board >= 0 && board < kBoardCount && m_bExists && !IsNew(board) &&
           m_shown.m_boards[board].m_bInstalled;
}

std::vector<int> CBoardFileModel::FreeNumbers() const {
    // While modifying, the only number offered is the board's own.
    if (m_nModifying >= 0) {
        return {m_nModifying};
    }
    std::vector<int> numbers;
    for (int n = 0; n < kBoardCount; ++n) {
        // The built-in board 0 may be replaced by one of the file's own.
        if (!m_shown.m_boards[n].m_bInstalled || (!m_bExists && n == 0 && Edits().Empty())) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

std::optional<CBoardEditRefusal> CBoardFileModel::Add(const CNewBoard& board) {
    if (const auto problem = CheckNewBoard(board)) {
        // A problem index outside the form's keys (including the whole-board marker) is shown at
        // the kind field.
        const bool atKey = problem->m_nKey < BoardFormKeys(board.m_strKind).size();
        return CBoardEditRefusal{
            atKey ? CBoardEditRefusal::Field::key : CBoardEditRefusal::Field::kind,
            atKey ? problem->m_nKey : 0, problem->m_strText};
    }
    // The board is added first and judged by the composed result. If that fails, it is taken out
    // again and the list recomposed, and the refusal is shown at the number field.
    m_added.push_back(board);
    Compose();
    if (!m_strProblem.empty()) {
        std::string problem = m_strProblem;
        m_added.pop_back();
        Compose();
        return CBoardEditRefusal{CBoardEditRefusal::Field::number, 0, std::move(problem)};
    }
    return std::nullopt;
}

std::optional<CBoardEditRefusal> CBoardFileModel::BeginModify(int board,
                                                              std::vector<std::string>& values) {
    if (!InFile(board)) {
        return AtList(IsNew(board)
                          ? "Board " + std::to_string(board) +
                                " is not saved yet: remove it and add it again as it should be."
                          : "Board " + std::to_string(board) +
                                " is the built-in one and stands in no file yet; add a board " +
                                std::to_string(board) + " to take its place.");
    }
    const CSimBoardConfig& config = m_shown.m_boards[board];
    const auto& keys = BoardFormKeys(config.m_strKind);
    if (keys.empty()) {
        return AtList("The dialog has no fields for a board of the kind \"" + config.m_strKind +
                      "\".");
    }
    m_nModifying = board;
    // The file's own text of each key: a relative recording stays relative.
    values.clear();
    for (const CBoardFormKey& key : keys) {
        const CBoardSection::CEntry* entry = config.m_section.Find(key.m_pszKey);
        const std::string value = entry != nullptr ? entry->m_strValue : std::string();
        // List fields show the choice's spelling. Device and typed fields keep the text as
        // written.
        values.push_back(key.m_bDevice || key.m_pszChoices == nullptr ? value
                                                                      : ShownChoice(key, value));
    }
    // These starting values are what ApplyModify and FormDiffers compare the form against.
    m_modifyFrom = values;
    return std::nullopt;
}

void CBoardFileModel::LeaveModify() {
    m_nModifying = -1;
    m_modifyFrom.clear();
}

std::optional<CBoardEditRefusal> CBoardFileModel::ApplyModify(const CNewBoard& form,
                                                              bool& changedAny) {
    changedAny = false;
    const std::size_t fields = BoardFormKeys(form.m_strKind).size();
    if (const auto problem = CheckNewBoard(form)) {
        const bool atKey = problem->m_nKey < fields;
        return CBoardEditRefusal{
            atKey ? CBoardEditRefusal::Field::key : CBoardEditRefusal::Field::kind,
            atKey ? problem->m_nKey : 0, problem->m_strText};
    }
    // Only the values the technician changed are written; the others keep their lines.
    CNewBoard changed{m_nModifying, form.m_strKind, {}};
    std::optional<std::size_t> firstChanged;
    // Values are compared by position, up to the shorter of the two lists.
    for (std::size_t i = 0; i < form.m_keys.size() && i < m_modifyFrom.size(); ++i) {
        if (form.m_keys[i].second != m_modifyFrom[i]) {
            changed.m_keys.push_back(form.m_keys[i]);
            // The first differing index is kept, to point a refusal at it.
            firstChanged = firstChanged ? firstChanged : i;
        }
    }
    const int board = m_nModifying;
    // When nothing differs, modifying ends and no change is recorded; changedAny stays false.
    if (changed.m_keys.empty()) {
        LeaveModify();
        return std::nullopt;
    }
    changedAny = true;
    // This snapshot is what m_changed goes back to if the merged change cannot be composed.
    const std::vector<CNewBoard> before = m_changed;
    auto pending = std::find_if(m_changed.begin(), m_changed.end(),
                                [board](const CNewBoard& b) { return b.m_nBoard == board; });
    if (pending == m_changed.end()) {
        m_changed.push_back(changed);
    } else {
        // The change merges into the board's pending one: a key set again takes its latest value.
        for (const auto& key : changed.m_keys) {
            auto same = std::find_if(pending->m_keys.begin(), pending->m_keys.end(),
                                     [&key](const auto& k) { return k.first == key.first; });
            if (same != pending->m_keys.end()) {
                same->second = key.second;
            } else {
                pending->m_keys.push_back(key);
            }
        }
    }
    Compose();
    if (!m_strProblem.empty()) {
        std::string problem = m_strProblem;
        m_changed = before;
        Compose();
        // Modifying stays active after a refusal, so the form can be corrected against the same
        // starting values.
        return CBoardEditRefusal{CBoardEditRefusal::Field::key, *firstChanged, std::move(problem)};
    }
    LeaveModify();
    return std::nullopt;
}

std::optional<CBoardEditRefusal> CBoardFileModel::UseAsInput(int board) {
    // Only a board in the shown list can become the input.
    if (!ChannelsOf(board)) {
        return AtList("There is no board " + std::to_string(board) +
                      " in the list to make the input; pick one of the list first.");
    }
    m_nInput = board;
    return std::nullopt;
}

bool CBoardFileModel::FormDiffers(const CNewBoard& form) const {
    if (m_nModifying < 0) {
        return false;
    }
    for (std::size_t i = 0; i < form.m_keys.size() && i < m_modifyFrom.size(); ++i) {
        if (form.m_keys[i].second != m_modifyFrom[i]) {
            return true;
        }
    }
    return false;
}

std::string CBoardFileModel::UnsavedChanges(const std::string& channelText,
                                            const CNewBoard* form) const {
    std::vector<std::string> parts;
    // Example: {1, 3, 5} with "added" gives "boards 1, 3 and 5 added", and {2} gives "board 2
    // added".
    auto boards = [&parts](const std::vector<int>& numbers, const char* what) {
        if (numbers.empty()) {
            return;
        }
        std::string text = numbers.size() == 1 ? "board " : "boards ";
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            text += (i == 0                    ? ""
                     : i + 1 == numbers.size() ? " and "
                                               : ", ") +
                    std::to_string(numbers[i]);
        }
        parts.push_back(text + " " + what);
    };
    std::vector<int> numbers;
    for (const CNewBoard& board : m_added) {
        numbers.push_back(board.m_nBoard);
    }
    boards(numbers, "added");
    numbers.clear();
    for (const CNewBoard& board : m_changed) {
        numbers.push_back(board.m_nBoard);
    }
    // A form with unapplied differences counts its board as changed, unless the board is already
    // listed.
    if (form != nullptr && FormDiffers(*form) && !HasBoard(m_changed, m_nModifying)) {
        numbers.push_back(m_nModifying);
    }
    boards(numbers, "changed");
    boards(m_removed, "removed");
    if (m_nInput != m_nLoadedBoard) {
        parts.push_back("the input becomes board " + std::to_string(m_nInput));
    }
    if (channelText != m_strLoadedChannel) {
        parts.push_back("the input channel becomes " + channelText);
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : ", ") + parts[i];
    }
    return text;
}

std::optional<CBoardEditRefusal> CBoardFileModel::RemoveRefusal(int board) const {
    const std::string name = "Board " + std::to_string(board);
    // A board that is chosen as the new input but not yet saved is kept.
    if (board == m_nInput && board != m_nLoadedBoard) {
        return AtList(name +
                      " is made the tester's input, so it is not removed. Make another "
                      "board the input first.");
    }
    // Removing a new board only takes back its Add.
    if (IsNew(board)) {
        return std::nullopt;
    }
    if (!InFile(board)) {
        return AtList(name +
                      " is the built-in one and stands in no file, so there is nothing to "
                      "remove.");
    }
    // The board the tester reads now is kept until another input is saved.
    if (board == m_nLoadedBoard) {
        return AtList(name +
                      " is the board the tester reads (\"Input\" \"Board\"), so it is not "
                      "removed. Make another board the input and Save first.");
    }
    return std::nullopt;
}

std::string CBoardFileModel::RemoveQuestion(int board) const {
    // The source stays empty when the board is not in the shown list.
    std::string source;
    for (const CBoardRow& row : BoardRows(m_shown)) {
        if (row.m_nBoard == board) {
            source = row.m_strKind + ", " + row.m_strSource;
        }
    }
    return "Remove board " + std::to_string(board) + " (" + source + ") from " + m_strPath +
           "? At Save its section goes with every line in it, comments and keys the dialog does "
           "not show as well.";
}

void CBoardFileModel::Remove(int board) {
    if (IsNew(board)) {
        // Not saved yet: taking it out only takes back the Add.
        EraseBoard(m_added, board);
    } else {
        // Modifying a board that goes would leave the form pointing at nothing.
        if (m_nModifying == board) {
            LeaveModify();
        }
        // Pending changes are dropped, and the number is marked for removal at Save.
        EraseBoard(m_changed, board);
        m_removed.push_back(board);
    }
    Compose();
}

std::optional<CBoardEditRefusal> CBoardFileModel::PickRefusal(
    int board, const std::string& channelText) const {
    const std::optional<int> channel = ParseChannel(channelText);
    // Negative numbers are refused along with text that is not a number.
    if (!channel || *channel < 0) {
        return CBoardEditRefusal{CBoardEditRefusal::Field::channel, 0,
                                 "The setting \"Input\" \"Channel\" holds \"" + channelText +
                                     "\", which is not a channel number (0 or more)."};
    }
    for (const CBoardRow& row : BoardRows(m_shown)) {
        // Only boards whose channel count is known are checked; -1 skips the check. A count of 0
        // means no analog input.
        if (row.m_nBoard == board && row.m_nChannels >= 0 && *channel >= row.m_nChannels) {
            return CBoardEditRefusal{
                CBoardEditRefusal::Field::channel, 0,
                "The setting \"Input\" \"Channel\" holds " + channelText + ", but board " +
                    std::to_string(board) +
                    (row.m_nChannels == 0
                         ? " has no analog input."
                         : " has the channels " + ChannelsText(row.m_nChannels) + " only.")};
        }
    }
    return std::nullopt;
}

CBoardFileEdit CBoardFileModel::BoardFileText(const std::string& text, bool exists) const {
    // The edits are applied to the given text, which can be the file as it stands at save time
    // rather than as loaded.
    return EditBoards(text, exists, Edits(), m_strPath);
}

void CBoardFileModel::BoardFileSaved(std::string text) {
    // Once saved, the edits are part of the file, so the model restarts from the saved text, which
    // now exists.
    m_added.clear();
    m_changed.clear();
    m_removed.clear();
    LeaveModify();
    m_strText = std::move(text);
    m_bExists = true;
    Compose();
}

std::vector<CIniChange> CBoardFileModel::PickChanges(int board,
                                                     const std::string& channelText) const {
    std::vector<CIniChange> changes;
    // A negative board leaves the board setting as it is; an unchanged one writes nothing.
    if (board >= 0 && board != m_nLoadedBoard) {
        changes.push_back({"Input", "Board", std::to_string(board)});
    }
    if (channelText != m_strLoadedChannel) {
        changes.push_back({"Input", "Channel", channelText});
    }
    return changes;
}

void CBoardFileModel::PickSaved(int board, std::string channelText) {
    // The saved pick becomes the new baseline for UnsavedChanges, RemoveRefusal and PickChanges.
    m_nLoadedBoard = board;
    m_nInput = board;
    m_strLoadedChannel = std::move(channelText);
}

}  // namespace zv

// The "Input" dialog: the boards of the board configuration file, the one the tester reads
// ("Input" "Board" and "Channel") marked and changed only by "Use as input", a check that opens
// a board through the board library and says what to do when it fails, and new boards of the
// kinds the library offers; boards of the file changed or removed. Nothing is written until
// Save; the board file then keeps every line the edits do not touch. Leaving with changes not
// saved asks first. What is added, changed and removed, and what Save writes, is the board
// file's edit model's; the dialog shows it and asks.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "acquisition/board_file_model.h"
#include "acquisition/board_kind.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace zv {

class CBoardForm;
class CPrompter;
class CSettingsStore;

class CInputDlg : public QDialog {
    Q_OBJECT

public:
    // The devices of a kind present on this machine (the kind's own list unless a test says).
    using DeviceLister = std::function<std::vector<CInputDevice>(const CBoardKindEntry&)>;

    CInputDlg(CSettingsStore& store, CPrompter& prompter, std::string boardFile,
              QWidget* parent = nullptr, DeviceLister devices = {});

    // Called after Save wrote what changed.
    void SetSavedHandler(std::function<void()> saved) { m_saved = std::move(saved); }
    // Where Check reaches the board, which can wait on its device: work there, then done back
    // on the dialog's thread (CTimerSource::Acquire). None: both at once, in order.
    using Runner = std::function<void(std::function<void()> work, std::function<void()> done)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }

    QTreeWidget* Boards() const { return m_list; }
    QLineEdit* ChannelEdit() const { return m_channel; }
    QPushButton* CheckButton() const { return m_btnCheck; }
    QLabel* CheckResult() const { return m_checkResult; }
    QLabel* FileLabel() const { return m_fileLabel; }
    QComboBox* NewNumber() const { return m_newNumber; }
    QComboBox* NewKind() const { return m_newKind; }
    // The field of a key of a new board of the kind: a line edit or a combo box.
    QWidget* NewField(const std::string& kind, const std::string& key) const;
    // The devices the kind's Device field offers, each "name<TAB>description".
    QStringList OfferedDevices(const std::string& kind) const;
    QPushButton* AddButton() const { return m_btnAdd; }
    QPushButton* ModifyButton() const { return m_btnModify; }
    QPushButton* RemoveButton() const { return m_btnRemove; }
    QPushButton* LeaveButton() const { return m_btnLeave; }
    QPushButton* UseAsInputButton() const { return m_btnUseAsInput; }
    QPushButton* SaveButton() const { return m_btnSave; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    QLabel* InputLabel() const { return m_inputLabel; }

    // The board picked in the list; -1 when none is.
    int SelectedBoard() const;
    // The board Save makes the tester's input.
    int InputBoard() const { return m_model.InputBoard(); }
    // Makes the picked board the tester's input, written at Save.
    bool UseSelectedAsInput();
    // What is not saved yet, in words; empty when nothing is.
    std::string UnsavedChanges() const;
    // Escape, Cancel and the window's close button: with changes not saved, asks whether to
    // save them, drop them or stay.
    void reject() override;
    // Opens the picked board through the board library and shows what the library says.
    void CheckSelected();
    // Checks the new board's fields and lists it; false (after saying why, with the field
    // focused) when a value is refused. The board is written at Save. While a board of the file
    // is being changed, its changed values are taken instead.
    bool AddBoard();
    // Fills the form with the picked board of the file, whose values Add then changes in place.
    bool ModifySelected();
    // Back to a new board, leaving the board being changed as it is.
    void LeaveModify();
    // Takes the picked board out (a board of the file after the prompter's Yes, at Save); false
    // when it cannot or the technician says No.
    bool RemoveSelected();
    // Writes the new boards and the picked board and channel; false (after saying why) when a
    // value is refused or a file cannot be written.
    bool Save();

private:
    // Shows the board file's name and what keeps it from use.
    void ShowFile();
    void ShowBoards(int select);
    // Marks the input board in the list and says which it is.
    void ShowInput();
    void FillNumbers();
    CBoardForm* Form(const std::string& kind) const;
    CNewBoard FormBoard() const;
    void UpdateButtons();
    void ShowCheck(int board, int channel, int error, int systemError, const std::string& text);
    // Back to a new board's form, once the model has left the board being changed.
    void ShowNewBoardForm();
    bool Refuse(const CBoardEditRefusal& refusal, const std::string& kind);
    bool Refuse(const std::string& text, QWidget* field);

    CSettingsStore& m_store;
    CPrompter& m_prompter;
    std::function<void()> m_saved;
    Runner m_runner;
    std::map<std::string, std::vector<CInputDevice>> m_devices;  // by kind
    CBoardFileModel m_model;

    QLabel* m_fileLabel = nullptr;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_channel = nullptr;
    QLabel* m_channelHint = nullptr;
    QLabel* m_inputLabel = nullptr;
    QPushButton* m_btnCheck = nullptr;
    QLabel* m_checkResult = nullptr;
    QGroupBox* m_addGroup = nullptr;
    QComboBox* m_newNumber = nullptr;
    QComboBox* m_newKind = nullptr;
    QStackedWidget* m_newFields = nullptr;
    std::map<std::string, CBoardForm*> m_forms;  // by kind
    bool m_bFormModifying = false;               // the form shows a board of the file
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnModify = nullptr;
    QPushButton* m_btnRemove = nullptr;
    QPushButton* m_btnUseAsInput = nullptr;
    QPushButton* m_btnLeave = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

}  // namespace zv

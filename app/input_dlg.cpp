/*
 * A dialog that edits the board configuration file and picks the board and channel the tester
 * reads. m_model holds the listed rows, the chosen input board and the pending edits. Each handler
 * asks the model for a refusal, applies the change, and then redraws through ShowBoards, which
 * refreshes the file line, the list, the input line, the free numbers and the buttons in that
 * order. The "Add a board" group also serves as the form for changing a listed board, switched by
 * m_bFormModifying. Save passes the model, the store, the board and the channel to SaveInputFiles
 * and calls m_saved once that succeeds.
 */
#include "input_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "board_form.h"
#include "input_files.h"
#include "settings_store.h"
#include "wizard/prompter.h"

namespace zv {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The list keeps each row's board number with its number's column.
constexpr int kColInput = 0;
// Each row's board number is stored under Qt::UserRole in this column, and SelectedBoard and
// ShowInput read it back from there. Columns kColBoard + 1 and + 2 hold the kind and the device.
constexpr int kColBoard = 1;
constexpr int kColPresent = 5;
// This matches the seven header labels; ShowInput walks every column to bold the input row.
constexpr int kColumns = 7;

}  // namespace

// The model starts from the board file path, the store's "Input" "Board" (0 when absent) and its
// "Input" "Channel" (the text "0" when absent).
CInputDlg::CInputDlg(CSettingsStore& store, CPrompter& prompter, std::string boardFile,
                     QWidget* parent, DeviceLister devices)
    : QDialog(parent),
      m_store(store),
      m_prompter(prompter),
      m_model(std::move(boardFile), store.GetProfileInt("Input", "Board", 0),
              store.GetProfileString("Input", "Channel", "0")) {
    setWindowTitle(QStringLiteral("Input"));
    // Device lists are fetched once, here. An injected DeviceLister replaces the kind's own list
    // function. Kinds without a list function get no entry, and ShowBoards marks their rows
    // "always" present.
    for (const CBoardKindEntry& kind : BoardKinds()) {
        if (kind.m_pfnList != nullptr) {
            m_devices[kind.m_pszName] = devices ? devices(kind) : kind.m_pfnList();
        }
    }
    auto* layout = new QVBoxLayout(this);
    m_fileLabel = new QLabel(this);
    m_fileLabel->setWordWrap(true);
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_fileLabel);

    auto* listLabel = new QLabel(QStringLiteral("&Boards:"), this);
    layout->addWidget(listLabel);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Input"), QStringLiteral("Board"),
                             QStringLiteral("Kind"), QStringLiteral("Device or signal"),
                             QStringLiteral("Channels"), QStringLiteral("Present"),
                             QStringLiteral("In the file")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setAccessibleName(QStringLiteral("Boards"));
    listLabel->setBuddy(m_list);
    layout->addWidget(m_list, 1);
    auto* listRow = new QHBoxLayout;
    m_btnUseAsInput = new QPushButton(QStringLiteral("&Use as input"), this);
    m_btnUseAsInput->setToolTip(
        QStringLiteral("Make the picked board the one the tester reads (\"Input\" \"Board\"), at "
                       "Save"));
    listRow->addWidget(m_btnUseAsInput);
    m_btnModify = new QPushButton(QStringLiteral("&Modify"), this);
    m_btnModify->setToolTip(
        QStringLiteral("Change the picked board's values in the form below; its other lines stay"));
    m_btnRemove = new QPushButton(QStringLiteral("Remo&ve"), this);
    m_btnRemove->setToolTip(
        QStringLiteral("Take the picked board out of the file at Save (key: Delete)"));
    listRow->addWidget(m_btnModify);
    listRow->addWidget(m_btnRemove);
    listRow->addStretch(1);
    layout->addLayout(listRow);

    m_inputLabel = new QLabel(this);
    m_inputLabel->setWordWrap(true);
    m_inputLabel->setAccessibleName(QStringLiteral("The tester's input"));
    layout->addWidget(m_inputLabel);
    auto* pickRow = new QHBoxLayout;
    auto* channelLabel = new QLabel(QStringLiteral("In&put channel:"), this);
    m_channel = new QLineEdit(this);
    m_channel->setAccessibleName(QStringLiteral("Input Channel"));
    m_channel->setMaximumWidth(m_channel->fontMetrics().averageCharWidth() * 10);
    channelLabel->setBuddy(m_channel);
    m_channelHint = new QLabel(this);
    m_btnCheck = new QPushButton(QStringLiteral("Chec&k"), this);
    m_btnCheck->setToolTip(QStringLiteral("Open the picked board and take one reading"));
    pickRow->addWidget(channelLabel);
    pickRow->addWidget(m_channel);
    pickRow->addWidget(m_channelHint, 1);
    pickRow->addWidget(m_btnCheck);
    layout->addLayout(pickRow);
    m_checkResult = new QLabel(this);
    m_checkResult->setWordWrap(true);
    m_checkResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_checkResult);

    auto* group = new QGroupBox(QStringLiteral("Add a board"), this);
    m_addGroup = group;
    group->setAccessibleName(QStringLiteral("Board form"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* head = new QFormLayout;
    m_newNumber = new QComboBox(group);
    m_newNumber->setAccessibleName(QStringLiteral("New board number"));
    auto* numberLabel = new QLabel(QStringLiteral("&Number:"), group);
    numberLabel->setBuddy(m_newNumber);
    head->addRow(numberLabel, m_newNumber);
    m_newKind = new QComboBox(group);
    m_newKind->setAccessibleName(QStringLiteral("New board kind"));
    auto* kindLabel = new QLabel(QStringLiteral("K&ind:"), group);
    kindLabel->setBuddy(m_newKind);
    head->addRow(kindLabel, m_newKind);
    groupLayout->addLayout(head);
    m_newFields = new QStackedWidget(group);
    // One form is made per kind, in BoardKinds order, which is also the order of m_newKind's
    // items. The index connection below depends on this, so the combo's index selects the matching
    // stacked page.
    for (const CBoardKindEntry& kind : BoardKinds()) {
        const std::string name = kind.m_pszName;
        const auto devices = m_devices.find(name);
        auto* form = new CBoardForm(
            name, devices != m_devices.end() ? devices->second : std::vector<CInputDevice>{},
            m_prompter, m_newFields);
        m_forms[name] = form;
        m_newFields->addWidget(form);
        m_newKind->addItem(Q(name));
    }
    groupLayout->addWidget(m_newFields);
    m_btnAdd = new QPushButton(QStringLiteral("&Add"), group);
    m_btnLeave = new QPushButton(QStringLiteral("&Leave unchanged"), group);
    // The Leave button is shown only while the form is changing a listed board.
    m_btnLeave->hide();
    auto* formButtons = new QHBoxLayout;
    formButtons->addStretch(1);
    formButtons->addWidget(m_btnLeave);
    formButtons->addWidget(m_btnAdd);
    groupLayout->addLayout(formButtons);
    layout->addWidget(group);

    auto* note = new QLabel(QStringLiteral("The board and channel take effect when the tester is "
                                           "started again."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_btnSave = buttons->button(QDialogButtonBox::Save);
    m_btnSave->setText(QStringLiteral("&Save"));
    m_btnSave->setDefault(true);
    m_btnCancel = buttons->button(QDialogButtonBox::Cancel);
    m_btnCancel->setText(QStringLiteral("&Cancel"));
    layout->addWidget(buttons);

    connect(m_newKind, &QComboBox::currentIndexChanged, m_newFields,
            &QStackedWidget::setCurrentIndex);
    connect(m_btnCheck, &QPushButton::clicked, this, &CInputDlg::CheckSelected);
    connect(m_btnAdd, &QPushButton::clicked, this, &CInputDlg::AddBoard);
    connect(m_btnLeave, &QPushButton::clicked, this, &CInputDlg::LeaveModify);
    connect(m_btnModify, &QPushButton::clicked, this, &CInputDlg::ModifySelected);
    connect(m_btnRemove, &QPushButton::clicked, this, &CInputDlg::RemoveSelected);
    connect(m_btnUseAsInput, &QPushButton::clicked, this, &CInputDlg::UseSelectedAsInput);
    // With Qt::WidgetShortcut, Delete removes a board only while the list has the focus, not while
    // a field is being edited.
    connect(new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &CInputDlg::RemoveSelected);
    // The dialog closes only when Save reports success; after a refusal or a failed write it stays
    // open with the edits kept.
    connect(m_btnSave, &QPushButton::clicked, this, [this] {
        if (Save()) {
            accept();
        }
    });
    // Cancel and Escape go to the overridden reject, which asks before dropping unsaved changes.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The last check result names the previously picked board, so it is cleared when the pick
    // changes.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        m_checkResult->clear();
        UpdateButtons();
    });
    // Return adds the board while its fields are being filled in, and saves elsewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The Add button is the default only while the focus is inside the board form; everywhere
        // else the default is Save.
        const bool adding = now != nullptr && m_addGroup->isAncestorOf(now);
        m_btnAdd->setDefault(adding);
        m_btnSave->setDefault(!adding);
    });

    // The channel text is set before ShowBoards, whose input line reads the model; the list then
    // opens with the input board picked.
    m_channel->setText(Q(m_model.LoadedChannel()));
    ReadBoardFile(m_model);
    ShowBoards(m_model.InputBoard());
    m_list->setFocus();
}

// These return null or an empty list for a kind that has no form.
QWidget* CInputDlg::NewField(const std::string& kind, const std::string& key) const {
    const CBoardForm* form = Form(kind);
    return form != nullptr ? form->Field(key) : nullptr;
}

QStringList CInputDlg::OfferedDevices(const std::string& kind) const {
    const CBoardForm* form = Form(kind);
    return form != nullptr ? form->OfferedDevices() : QStringList();
}

CBoardForm* CInputDlg::Form(const std::string& kind) const {
    const auto form = m_forms.find(kind);
    return form != m_forms.end() ? form->second : nullptr;
}

void CInputDlg::ShowFile() {
    const QString path = Q(m_model.Path());
    QString text = m_model.Exists() ? QStringLiteral("Board configuration: %1").arg(path)
                                    : QStringLiteral(
                                          "Board configuration: none yet, so board 0 is the "
                                          "built-in simulated quiet tank. Save writes %1.")
                                          .arg(path);
    // The model's problem with the file, if any, is shown on a line of its own under the path.
    if (!m_model.Problem().empty()) {
        text += QStringLiteral("\n") + Q(m_model.Problem());
    }
    m_fileLabel->setText(text);
}

// This redraws everything the model affects. select is the board number to pick afterwards; when
// the list has no such board, no row is current, and the buttons then see board -1.
void CInputDlg::ShowBoards(int select) {
    ShowFile();
    m_list->clear();
    QTreeWidgetItem* selected = nullptr;
    for (const CBoardListRow& listed : m_model.Rows()) {
        const CBoardRow& row = listed.m_row;
        QString present = QStringLiteral("always");
        QString description;  // a card's description runs long: a tooltip, not a column
        const auto devices = m_devices.find(row.m_strKind);
        // For a kind with a device list, a row is "present" only when its device matches a listed
        // one; the description of the last match becomes the tooltip.
        if (devices != m_devices.end()) {
            present = QStringLiteral("not present");
            for (const CInputDevice& device : devices->second) {
                if (device.m_strDevice == row.m_strDevice) {
                    present = QStringLiteral("present");
                    description = Q(device.m_strDescription);
                }
            }
        }
        auto* item = new QTreeWidgetItem(
            m_list, {QString(), QString::number(row.m_nBoard), Q(row.m_strKind), Q(row.m_strSource),
                     Q(ChannelsText(row.m_nChannels)), present, Q(listed.m_strWhere)});
        item->setData(kColBoard, Qt::UserRole, row.m_nBoard);
        item->setToolTip(kColPresent, description);
        if (row.m_nBoard == select) {
            selected = item;
        }
    }
    if (selected != nullptr) {
        m_list->setCurrentItem(selected);
    }
    ShowInput();
    FillNumbers();
    UpdateButtons();
}

void CInputDlg::ShowInput() {
    const int input = m_model.InputBoard();
    // changed is true when the input has been switched but not yet saved; the Input column and the
    // text then say it takes effect at Save.
    const bool changed = input != m_model.LoadedBoard();
    QString source;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const bool isInput = item->data(kColBoard, Qt::UserRole).toInt() == input;
        item->setText(kColInput, isInput ? (changed ? QStringLiteral("input, at Save")
                                                    : QStringLiteral("input"))
                                         : QString());
        for (int column = 0; column < kColumns; ++column) {
            QFont font = item->font(column);
            font.setBold(isInput);
            item->setFont(column, font);
        }
        if (isInput) {
            // The kind and device columns give the bracket text. For example, input board 2 that
            // is not yet saved, with board 0 loaded, reads "The tester reads board 2 (kind,
            // device) once saved; board 0 until then."
            source = item->text(kColBoard + 1) + QStringLiteral(", ") + item->text(kColBoard + 2);
        }
    }
    QString text =
        source.isEmpty()
            ? QStringLiteral("The tester reads board %1, which the list does not have.").arg(input)
            : QStringLiteral("The tester reads board %1 (%2)").arg(input).arg(source);
    if (!source.isEmpty()) {
        text += changed
                    ? QStringLiteral(" once saved; board %1 until then.").arg(m_model.LoadedBoard())
                    : QStringLiteral(".");
    }
    m_inputLabel->setText(text);
    m_channelHint->clear();
    // The channel hint is shown only when the model knows the input board's channels; otherwise it
    // stays cleared.
    if (const auto channels = m_model.ChannelsOf(input)) {
        m_channelHint->setText(
            QStringLiteral("channels of board %1: %2").arg(input).arg(Q(*channels)));
    }
}

void CInputDlg::FillNumbers() {
    m_newNumber->clear();
    for (const int n : m_model.FreeNumbers()) {
        m_newNumber->addItem(QString::number(n), n);
    }
    m_btnAdd->setEnabled(m_model.CanAdd());
}

void CInputDlg::UpdateButtons() {
    const int board = SelectedBoard();
    m_btnRemove->setEnabled(m_model.CanRemove(board));
    m_btnModify->setEnabled(m_model.CanModify(board));
    // Use as input is disabled when no row is picked (-1) and when the picked board is already the
    // input.
    m_btnUseAsInput->setEnabled(board >= 0 && board != m_model.InputBoard());
}

int CInputDlg::SelectedBoard() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    // -1 means that no row is current; every handler that acts on the pick checks board < 0 first.
    return item != nullptr ? item->data(kColBoard, Qt::UserRole).toInt() : -1;
}

// Refuse always returns false so that handlers can return its result directly. It moves the focus
// to the field at fault and selects the text of a line edit.
bool CInputDlg::Refuse(const std::string& text, QWidget* field) {
    m_prompter.MessageBox(text, CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
    if (field != nullptr) {
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->selectAll();
        }
    }
    return false;
}

// This maps the refusal's field to a widget. A key that the kind's form cannot find falls back to
// the kind combo.
bool CInputDlg::Refuse(const CBoardEditRefusal& refusal, const std::string& kind) {
    QWidget* field = nullptr;
    switch (refusal.m_field) {
        case CBoardEditRefusal::Field::key: {
            const CBoardForm* form = Form(kind);
            field = form != nullptr ? form->Field(refusal.m_nKey) : nullptr;
            field = field != nullptr ? field : m_newKind;
            break;
        }
        case CBoardEditRefusal::Field::kind:
            field = m_newKind;
            break;
        case CBoardEditRefusal::Field::number:
            field = m_newNumber;
            break;
        case CBoardEditRefusal::Field::list:
            field = m_list;
            break;
        case CBoardEditRefusal::Field::channel:
            field = m_channel;
            break;
    }
    return Refuse(refusal.m_strText, field);
}

void CInputDlg::CheckSelected() {
    const int board = SelectedBoard();
    if (board < 0) {
        m_checkResult->setText(QStringLiteral("Pick a board in the list first."));
        return;
    }
    // The input board reads the input channel; any other board is proved on its first channel.
    bool ok = true;
    // Only the input board uses the typed channel. Text that does not parse clears ok, and the
    // work then passes channel -1 to CheckBoard.
    const int channel = board == m_model.InputBoard() ? m_channel->text().trimmed().toInt(&ok) : 0;
    struct CCheck {
        int error = kNoErrors;
        int systemError = 0;
        std::string text;
    };
    // The result sits in a shared object that both lambdas hold. The work captures its own copy of
    // the board's configuration and the store's gain (3 when absent), so it reads nothing from the
    // dialog.
    auto check = std::make_shared<CCheck>();
    auto work = [check, config = m_model.Shown().m_boards[board], board,
                 channel = ok ? channel : -1, gain = m_store.GetProfileInt("Input", "Gain", 3)] {
        check->error = CheckBoard(config, board, channel, gain, check->text, &check->systemError);
    };
    // Through the QPointer, done does nothing when the dialog has been destroyed before it runs.
    auto done = [dlg = QPointer<CInputDlg>(this), check, board, channel] {
        if (dlg) {
            dlg->ShowCheck(board, channel, check->error, check->systemError, check->text);
        }
    };
    // Without a runner, the check runs and shows its result within this call, and the Check button
    // is never disabled.
    if (!m_runner) {
        work();
        done();
        return;
    }
    // The button stays disabled until ShowCheck re-enables it, so only one check is in flight at a
    // time.
    m_btnCheck->setEnabled(false);
    m_checkResult->setText(QStringLiteral("Checking board %1...").arg(board));
    m_runner(std::move(work), std::move(done));
}

void CInputDlg::ShowCheck(int board, int channel, int error, int systemError,
                          const std::string& text) {
    m_btnCheck->setEnabled(true);
    if (error == kNoErrors) {
        m_checkResult->setText(
            QStringLiteral("Board %1 opens and reads channel %2.").arg(board).arg(channel));
        return;
    }
    // The advice is built from the board as currently shown, and the model chooses which button
    // the advice names.
    const CSimBoardConfig& config = m_model.Shown().m_boards[board];
    const std::string device = BoardDevice(config);
    // The advice names the button that works for this board: Modify only changes a saved one.
    const std::string next =
        CheckNextStep(config.m_strKind, device, error, systemError,
                      BoardDeviceFile(config.m_strKind, device), m_model.ChangeAdvice(board));
    m_checkResult->setText(
        QStringLiteral("Board %1 cannot be opened: %2\nNext: %3").arg(board).arg(Q(text), Q(next)));
}

bool CInputDlg::UseSelectedAsInput() {
    const int board = SelectedBoard();
    if (board < 0) {
        return false;
    }
    // The model refuses what it cannot accept; on success only the input line and the buttons
    // change, because the list rows stay the same.
    if (const auto refusal = m_model.UseAsInput(board)) {
        return Refuse(*refusal, std::string());
    }
    ShowInput();
    UpdateButtons();
    return true;
}

// The form counts as a change only while it is changing a listed board; a half-filled form for a
// new board is not counted.
std::string CInputDlg::UnsavedChanges() const {
    const CNewBoard form = FormBoard();
    return m_model.UnsavedChanges(m_channel->text().trimmed().toStdString(),
                                  m_bFormModifying ? &form : nullptr);
}

void CInputDlg::reject() {
    const std::string changes = UnsavedChanges();
    if (changes.empty()) {
        QDialog::reject();
        return;
    }
    // Save (Yes) first applies a form that differs from its board, and stops if that is refused;
    // it then saves and closes only on success. Discard (No) closes without saving; any other
    // answer stays in the dialog.
    switch (m_prompter.MessageBox("Discard the changes to the boards (" + changes +
                                      ")?\n\nSave writes them, Discard drops them, Cancel "
                                      "goes back to the dialog.",
                                  CPrompter::Icon::Question,
                                  CPrompter::Buttons::SaveDiscardCancel)) {
        case CPrompter::Answer::Yes:
            if (m_bFormModifying && m_model.FormDiffers(FormBoard()) && !AddBoard()) {
                return;
            }
            if (Save()) {
                accept();
            }
            return;
        case CPrompter::Answer::No:
            QDialog::reject();
            return;
        default:
            return;
    }
}

CNewBoard CInputDlg::FormBoard() const {
    CNewBoard board;
    board.m_nBoard = m_newNumber->currentData().toInt();
    board.m_strKind = m_newKind->currentText().toStdString();
    if (const CBoardForm* form = Form(board.m_strKind)) {
        board.m_keys = form->Values();
    }
    return board;
}

// In modify mode this applies the form to the board being changed. The list is redrawn only when
// the model reports that something changed, and the form always returns to adding mode.
bool CInputDlg::AddBoard() {
    if (m_bFormModifying) {
        const int board = m_model.Modifying();
        const CNewBoard form = FormBoard();
        bool changed = false;
        if (const auto refusal = m_model.ApplyModify(form, changed)) {
            return Refuse(*refusal, form.m_strKind);
        }
        ShowNewBoardForm();
        if (changed) {
            ShowBoards(board);
        }
        m_list->setFocus();
        return true;
    }
    // An empty number combo means that no free board number is left to add.
    if (m_newNumber->count() == 0) {
        return false;
    }
    const CNewBoard board = FormBoard();
    if (const auto refusal = m_model.Add(board)) {
        return Refuse(*refusal, board.m_strKind);
    }
    ShowBoards(board.m_nBoard);
    // The form starts again from the defaults for the next board.
    if (CBoardForm* form = Form(board.m_strKind)) {
        form->Reset();
    }
    m_list->setFocus();
    return true;
}

bool CInputDlg::ModifySelected() {
    const int board = SelectedBoard();
    if (board < 0) {
        return false;
    }
    std::vector<std::string> values;
    // On success, BeginModify fills values with the board's current values, which the form then
    // shows.
    if (const auto refusal = m_model.BeginModify(board, values)) {
        return Refuse(*refusal, std::string());
    }
    const std::string kind = m_model.Shown().m_boards[board].m_strKind;
    m_bFormModifying = true;
    // The kind and the number are locked while modifying, because the change applies to the picked
    // board as it stands.
    m_newKind->setCurrentText(Q(kind));
    m_newKind->setEnabled(false);
    m_newNumber->setEnabled(false);
    FillNumbers();
    m_addGroup->setTitle(QStringLiteral("Change board %1").arg(board));
    m_btnAdd->setText(QStringLiteral("&Apply"));
    m_btnLeave->show();
    if (CBoardForm* form = Form(kind)) {
        form->Show(values);
        if (QWidget* first = form->Field(std::size_t{0})) {
            first->setFocus();
        }
    }
    return true;
}

void CInputDlg::LeaveModify() {
    if (!m_bFormModifying) {
        return;
    }
    // The model drops its pending change before the form returns to a fresh add form.
    m_model.LeaveModify();
    ShowNewBoardForm();
}

// This returns the group to adding mode, with its title, its button and the free numbers restored
// and the current kind's form reset to defaults.
void CInputDlg::ShowNewBoardForm() {
    m_bFormModifying = false;
    m_newKind->setEnabled(true);
    m_newNumber->setEnabled(true);
    m_addGroup->setTitle(QStringLiteral("Add a board"));
    m_btnAdd->setText(QStringLiteral("&Add"));
    m_btnLeave->hide();
    FillNumbers();
    if (CBoardForm* form = Form(m_newKind->currentText().toStdString())) {
        form->Reset();
    }
}

bool CInputDlg::RemoveSelected() {
    const int board = SelectedBoard();
    if (board < 0) {
        return false;
    }
    if (const auto refusal = m_model.RemoveRefusal(board)) {
        return Refuse(*refusal, std::string());
    }
    // The model decides whether removal needs confirming; any answer other than Yes keeps the
    // board.
    if (m_model.RemoveNeedsAsking(board) &&
        m_prompter.MessageBox(m_model.RemoveQuestion(board), CPrompter::Icon::Question,
                              CPrompter::Buttons::YesNo) != CPrompter::Answer::Yes) {
        return false;
    }
    m_model.Remove(board);
    // When the removed board was the one being changed, the model no longer reports a board being
    // modified, so the form returns to adding mode.
    if (m_bFormModifying && m_model.Modifying() < 0) {
        ShowNewBoardForm();
    }
    ShowBoards(m_model.InputBoard());
    m_list->setFocus();
    return true;
}

bool CInputDlg::Save() {
    const int board = m_model.InputBoard();
    const std::string channelText = m_channel->text().trimmed().toStdString();
    if (const auto refusal = m_model.PickRefusal(board, channelText)) {
        return Refuse(*refusal, std::string());
    }
    // This is read before saving because SaveInputFiles can clear it. A change from true to false
    // means the board file was written, so the form and the file line are refreshed even when the
    // settings themselves then failed to save.
    const bool boardFileChanged = m_model.BoardFileChanged();
    std::string error;
    const bool saved = SaveInputFiles(m_model, m_store, board, channelText, error);
    if (boardFileChanged && !m_model.BoardFileChanged()) {
        if (m_bFormModifying) {
            ShowNewBoardForm();
        }
        ShowFile();
    }
    if (!saved) {
        m_prompter.MessageBox(error, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
        return false;
    }
    // m_saved is optional; it runs only after everything has been written.
    if (m_saved) {
        m_saved();
    }
    return true;
}

}  // namespace zv

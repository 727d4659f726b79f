#include "input_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "acquisition/board_library.h"
#include "acquisition/sim_boards.h"
#include "base/path_helpers.h"
#include "edited_file.h"
#include "settings_store.h"
#include "wizard/prompter.h"

namespace zv {
namespace {

constexpr const char* kBoardFile = "the board configuration file";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The labels of the keys of a new board, each with a mnemonic of its own among the dialog's.
QString KeyLabel(const std::string& key) {
    static const std::map<std::string, const char*> labels = {
        {"Signal", "Si&gnal:"},     {"Recording", "&Recording:"}, {"Seed", "S&eed:"},
        {"Channels", "C&hannels:"}, {"Device", "&Device:"},       {"Channel", "C&hannel:"},
        {"Rate", "Ra&te:"},         {"Subdevice", "S&ubdevice:"}, {"Range", "Ran&ge:"},
    };
    const auto found = labels.find(key);
    return found != labels.end() ? QString::fromUtf8(found->second) : Q(key + ":");
}

QString ChannelsText(int channels) {
    if (channels < 0) {
        return QStringLiteral("as the device has");
    }
    if (channels == 0) {
        return QStringLiteral("none");
    }
    return channels == 1 ? QStringLiteral("0") : QStringLiteral("0 to %1").arg(channels - 1);
}

std::string FieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        return edit->text().trimmed().toStdString();
    }
    return static_cast<const QComboBox*>(field)->currentText().trimmed().toStdString();
}

bool HasBoard(const std::vector<CNewBoard>& boards, int board) {
    return std::any_of(boards.begin(), boards.end(),
                       [board](const CNewBoard& b) { return b.m_nBoard == board; });
}

void EraseBoard(std::vector<CNewBoard>& boards, int board) {
    boards.erase(std::remove_if(boards.begin(), boards.end(),
                                [board](const CNewBoard& b) { return b.m_nBoard == board; }),
                 boards.end());
}

// The list keeps each row's board number with its first column.
constexpr int kColBoard = 0;
constexpr int kColPresent = 4;

}  // namespace

CInputDlg::CInputDlg(CSettingsStore& store, CPrompter& prompter, std::string boardFile,
                     QWidget* parent, DeviceLister devices)
    : QDialog(parent), m_store(store), m_prompter(prompter), m_strBoardFile(std::move(boardFile)) {
    setWindowTitle(QStringLiteral("Input"));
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

    auto* listLabel =
        new QLabel(QStringLiteral("&Boards (the one picked is the tester's input):"), this);
    layout->addWidget(listLabel);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Board"), QStringLiteral("Kind"),
                             QStringLiteral("Device or signal"), QStringLiteral("Channels"),
                             QStringLiteral("Present"), QStringLiteral("In the file")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setAccessibleName(QStringLiteral("Boards"));
    listLabel->setBuddy(m_list);
    layout->addWidget(m_list, 1);
    auto* listRow = new QHBoxLayout;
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

    auto* pickRow = new QHBoxLayout;
    auto* channelLabel = new QLabel(QStringLiteral("Input &channel:"), this);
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
    for (const CBoardKindEntry& kind : BoardKinds()) {
        const std::string name = kind.m_pszName;
        auto* page = new QWidget(m_newFields);
        auto* form = new QFormLayout(page);
        form->setContentsMargins(0, 0, 0, 0);
        for (const CBoardFormKey& key : BoardFormKeys(name)) {
            QWidget* field = nullptr;
            if (key.m_bDevice || key.m_pszChoices != nullptr) {
                auto* combo = new QComboBox(page);
                combo->setEditable(key.m_bDevice);
                if (key.m_bDevice) {
                    for (const CInputDevice& device : m_devices[name]) {
                        combo->addItem(Q(device.m_strDevice));
                        combo->setItemData(combo->count() - 1, Q(device.m_strDescription),
                                           Qt::ToolTipRole);
                    }
                } else {
                    combo->addItems(QString::fromUtf8(key.m_pszChoices).split('|'));
                }
                field = combo;
            } else {
                field = new QLineEdit(QString::fromUtf8(key.m_pszDefault), page);
            }
            field->setAccessibleName(Q(name + " " + key.m_pszKey));
            auto* row = new QHBoxLayout;
            row->addWidget(field, 2);
            if (std::string(key.m_pszKey) == "Recording") {
                auto* browse = new QPushButton(QStringLiteral("Bro&wse..."), page);
                auto* edit = static_cast<QLineEdit*>(field);
                connect(browse, &QPushButton::clicked, this, [this, edit] {
                    CFileDialogOptions options;
                    options.m_filters = {{"Recordings (*.raw *.wav *.flac)", "*.raw;*.wav;*.flac"},
                                         {"All Files (*)", "*"}};
                    options.m_strInitialName = edit->text().toStdString();
                    if (const auto path = m_prompter.GetOpenFileName(options)) {
                        edit->setText(Q(*path));
                    }
                });
                row->addWidget(browse);
            }
            row->addWidget(new QLabel(QString::fromUtf8(key.m_pszHint), page));
            auto* label = new QLabel(KeyLabel(key.m_pszKey), page);
            label->setBuddy(field);
            form->addRow(label, row);
            m_fields[name].push_back(field);
        }
        m_newFields->addWidget(page);
        m_newKind->addItem(Q(name));
    }
    groupLayout->addWidget(m_newFields);
    m_btnAdd = new QPushButton(QStringLiteral("&Add"), group);
    m_btnLeave = new QPushButton(QStringLiteral("&Leave unchanged"), group);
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
    m_btnSave->setDefault(true);
    layout->addWidget(buttons);

    connect(m_newKind, &QComboBox::currentIndexChanged, m_newFields,
            &QStackedWidget::setCurrentIndex);
    connect(m_btnCheck, &QPushButton::clicked, this, &CInputDlg::CheckSelected);
    connect(m_btnAdd, &QPushButton::clicked, this, &CInputDlg::AddBoard);
    connect(m_btnLeave, &QPushButton::clicked, this, &CInputDlg::LeaveModify);
    connect(m_btnModify, &QPushButton::clicked, this, &CInputDlg::ModifySelected);
    connect(m_btnRemove, &QPushButton::clicked, this, &CInputDlg::RemoveSelected);
    connect(new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &CInputDlg::RemoveSelected);
    connect(m_btnSave, &QPushButton::clicked, this, [this] {
        if (Save()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        const int board = SelectedBoard();
        m_channelHint->clear();
        for (const CBoardRow& row : BoardRows(m_shown)) {
            if (row.m_nBoard == board) {
                m_channelHint->setText(QStringLiteral("channels of board %1: %2")
                                           .arg(board)
                                           .arg(ChannelsText(row.m_nChannels)));
            }
        }
        m_checkResult->clear();
        UpdateButtons();
    });
    // Return adds the board while its fields are being filled in, and saves elsewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool adding = now != nullptr && m_addGroup->isAncestorOf(now);
        m_btnAdd->setDefault(adding);
        m_btnSave->setDefault(!adding);
    });

    m_nLoadedBoard = store.GetProfileInt("Input", "Board", 0);
    m_strLoadedChannel = store.GetProfileString("Input", "Channel", "0");
    m_channel->setText(Q(m_strLoadedChannel));
    ReadBoardFile();
    ShowBoards(m_nLoadedBoard);
    m_list->setFocus();
}

QWidget* CInputDlg::NewField(const std::string& kind, const std::string& key) const {
    const auto fields = m_fields.find(kind);
    if (fields == m_fields.end()) {
        return nullptr;
    }
    const auto& keys = BoardFormKeys(kind);
    for (std::size_t i = 0; i < keys.size() && i < fields->second.size(); ++i) {
        if (key == keys[i].m_pszKey) {
            return fields->second[i];
        }
    }
    return nullptr;
}

void CInputDlg::ReadBoardFile() {
    m_strReadError.clear();
    if (m_strBoardFile.empty()) {
        m_strReadError =
            "There is no folder for a board configuration file: neither "
            "XDG_CONFIG_HOME nor HOME is set.";
    } else if (!ReadEditedFile(Q(m_strBoardFile), kBoardFile, kMaxBoardFileBytes, m_strText,
                               m_bExists, m_strReadError)) {
        m_bExists = true;
    }
    Compose();
}

void CInputDlg::Compose() {
    m_strProblem = m_strReadError;
    if (!m_strProblem.empty()) {
        m_shown = m_bExists ? CSimLibraryConfig{} : CSimLibraryConfig::BuiltIn();
    } else if (!m_bExists && Edits().Empty()) {
        m_shown = CSimLibraryConfig::BuiltIn();
    } else {
        const CBoardFileEdit edit = EditBoards(m_strText, m_bExists, Edits(), m_strBoardFile);
        m_strProblem = edit.m_strProblem;
        m_shown =
            CSimLibraryConfig::Parse(edit.m_strText, m_strBoardFile, FolderOf(m_strBoardFile));
    }
    QString text = m_bExists ? QStringLiteral("Board configuration: %1").arg(Q(m_strBoardFile))
                             : QStringLiteral(
                                   "Board configuration: none yet, so board 0 is the "
                                   "built-in simulated quiet tank. Save writes %1.")
                                   .arg(Q(m_strBoardFile));
    if (!m_strProblem.empty()) {
        text += QStringLiteral("\n") + Q(m_strProblem);
    }
    m_fileLabel->setText(text);
}

void CInputDlg::ShowBoards(int select) {
    m_list->clear();
    QTreeWidgetItem* selected = nullptr;
    for (const CBoardRow& row : BoardRows(m_shown)) {
        QString present = QStringLiteral("always");
        QString description;  // a card's description runs long: a tooltip, not a column
        const auto devices = m_devices.find(row.m_strKind);
        if (devices != m_devices.end()) {
            present = QStringLiteral("not present");
            for (const CInputDevice& device : devices->second) {
                if (device.m_strDevice == row.m_strDevice) {
                    present = QStringLiteral("present");
                    description = Q(device.m_strDescription);
                }
            }
        }
        const std::string where = IsNew(row.m_nBoard)                 ? "new, " + row.m_strWhere
                                  : HasBoard(m_changed, row.m_nBoard) ? "changed, " + row.m_strWhere
                                                                      : row.m_strWhere;
        auto* item = new QTreeWidgetItem(
            m_list, {QString::number(row.m_nBoard), Q(row.m_strKind), Q(row.m_strSource),
                     ChannelsText(row.m_nChannels), present, Q(where)});
        item->setData(kColBoard, Qt::UserRole, row.m_nBoard);
        item->setToolTip(kColPresent, description);
        if (row.m_nBoard == select) {
            selected = item;
        }
    }
    if (selected != nullptr) {
        m_list->setCurrentItem(selected);
    }
    FillNumbers();
    UpdateButtons();
}

void CInputDlg::FillNumbers() {
    m_newNumber->clear();
    if (m_nModifying >= 0) {
        m_newNumber->addItem(QString::number(m_nModifying), m_nModifying);
        m_btnAdd->setEnabled(m_strProblem.empty());
        return;
    }
    for (int n = 0; n < kBoardCount; ++n) {
        // The built-in board 0 may be replaced by one of the file's own.
        if (!m_shown.m_boards[n].m_bInstalled || (!m_bExists && n == 0 && Edits().Empty())) {
            m_newNumber->addItem(QString::number(n), n);
        }
    }
    m_btnAdd->setEnabled(m_newNumber->count() > 0 && m_strProblem.empty());
}

CBoardEdits CInputDlg::Edits() const {
    return {m_removed, m_changed, m_added};
}

bool CInputDlg::IsNew(int board) const {
    return HasBoard(m_added, board);
}

bool CInputDlg::InFile(int board) const {
    return board >= 0 && board < kBoardCount && m_bExists && !IsNew(board) &&
           m_shown.m_boards[board].m_bInstalled;
}

void CInputDlg::UpdateButtons() {
    const int board = SelectedBoard();
    m_btnRemove->setEnabled(IsNew(board) || InFile(board));
    m_btnModify->setEnabled(InFile(board));
}

int CInputDlg::SelectedBoard() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    return item != nullptr ? item->data(kColBoard, Qt::UserRole).toInt() : -1;
}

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

void CInputDlg::CheckSelected() {
    const int board = SelectedBoard();
    if (board < 0) {
        m_checkResult->setText(QStringLiteral("Pick a board in the list first."));
        return;
    }
    bool ok = false;
    const int channel = m_channel->text().trimmed().toInt(&ok);
    std::string text;
    const int error = CheckBoard(m_shown.m_boards[board], board, ok ? channel : -1,
                                 m_store.GetProfileInt("Input", "Gain", 3), text);
    m_checkResult->setText(
        error == kNoErrors
            ? QStringLiteral("Board %1 opens and reads channel %2.").arg(board).arg(channel)
            : QStringLiteral("Board %1 cannot be opened: %2").arg(board).arg(Q(text)));
}

CNewBoard CInputDlg::FormBoard() const {
    CNewBoard board;
    board.m_nBoard = m_newNumber->currentData().toInt();
    board.m_strKind = m_newKind->currentText().toStdString();
    const auto& keys = BoardFormKeys(board.m_strKind);
    const auto fields = m_fields.find(board.m_strKind);
    for (std::size_t i = 0; fields != m_fields.end() && i < keys.size(); ++i) {
        board.m_keys.emplace_back(keys[i].m_pszKey, FieldText(fields->second[i]));
    }
    return board;
}

bool CInputDlg::AddBoard() {
    if (m_nModifying >= 0) {
        return ApplyModify();
    }
    if (m_newNumber->count() == 0) {
        return false;
    }
    const CNewBoard board = FormBoard();
    if (const auto problem = CheckNewBoard(board)) {
        const auto fields = m_fields.find(board.m_strKind);
        QWidget* field = fields != m_fields.end() && problem->m_nKey < fields->second.size()
                             ? fields->second[problem->m_nKey]
                             : m_newKind;
        return Refuse(problem->m_strText, field);
    }
    m_added.push_back(board);
    Compose();
    if (!m_strProblem.empty()) {
        m_added.pop_back();
        Compose();
        return Refuse(m_strProblem, m_newNumber);
    }
    ShowBoards(board.m_nBoard);
    // The form starts again from the defaults for the next board.
    ResetForm(board.m_strKind);
    m_list->setFocus();
    return true;
}

void CInputDlg::ResetForm(const std::string& kind) {
    const auto& keys = BoardFormKeys(kind);
    const auto& fields = m_fields[kind];
    for (std::size_t i = 0; i < keys.size() && i < fields.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(fields[i])) {
            edit->setText(QString::fromUtf8(keys[i].m_pszDefault));
        } else if (keys[i].m_bDevice) {
            auto* combo = static_cast<QComboBox*>(fields[i]);
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
            if (combo->count() == 0) {
                combo->setCurrentText(QString());
            }
        } else {
            auto* combo = static_cast<QComboBox*>(fields[i]);
            combo->setCurrentIndex(
                std::max(0, combo->findText(QString::fromUtf8(keys[i].m_pszDefault))));
        }
    }
}

bool CInputDlg::ModifySelected() {
    const int board = SelectedBoard();
    if (board < 0) {
        return false;
    }
    if (!InFile(board)) {
        return Refuse(IsNew(board)
                          ? "Board " + std::to_string(board) +
                                " is not saved yet: remove it and add it again as it should be."
                          : "Board " + std::to_string(board) +
                                " is the built-in one and stands in no file yet; add a board " +
                                std::to_string(board) + " to take its place.",
                      m_list);
    }
    const CSimBoardConfig& config = m_shown.m_boards[board];
    const auto fields = m_fields.find(config.m_strKind);
    if (fields == m_fields.end()) {
        return Refuse(
            "The dialog has no fields for a board of the kind \"" + config.m_strKind + "\".",
            m_list);
    }
    m_nModifying = board;
    m_newKind->setCurrentText(Q(config.m_strKind));
    m_newKind->setEnabled(false);
    m_newNumber->setEnabled(false);
    FillNumbers();
    m_addGroup->setTitle(QStringLiteral("Change board %1").arg(board));
    m_btnAdd->setText(QStringLiteral("&Apply"));
    m_btnLeave->show();
    // The file's own text of each key: a relative recording stays relative.
    const auto& keys = BoardFormKeys(config.m_strKind);
    m_modifyFrom.clear();
    for (std::size_t i = 0; i < keys.size() && i < fields->second.size(); ++i) {
        const CBoardSection::CEntry* entry = config.m_section.Find(keys[i].m_pszKey);
        const QString value = entry != nullptr ? Q(entry->m_strValue) : QString();
        QWidget* field = fields->second[i];
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setText(value);
        } else if (keys[i].m_bDevice) {
            static_cast<QComboBox*>(field)->setCurrentText(value);
        } else {
            // A key left out shows its default, which is what it means.
            auto* combo = static_cast<QComboBox*>(field);
            combo->setCurrentIndex(std::max(
                0,
                combo->findText(value.isEmpty() ? QString::fromUtf8(keys[i].m_pszDefault) : value,
                                Qt::MatchFixedString)));
        }
        m_modifyFrom.push_back(FieldText(field));
    }
    if (!fields->second.empty()) {
        fields->second.front()->setFocus();
    }
    return true;
}

void CInputDlg::LeaveModify() {
    if (m_nModifying < 0) {
        return;
    }
    m_nModifying = -1;
    m_modifyFrom.clear();
    m_newKind->setEnabled(true);
    m_newNumber->setEnabled(true);
    m_addGroup->setTitle(QStringLiteral("Add a board"));
    m_btnAdd->setText(QStringLiteral("&Add"));
    m_btnLeave->hide();
    FillNumbers();
    ResetForm(m_newKind->currentText().toStdString());
}

bool CInputDlg::ApplyModify() {
    const CNewBoard form = FormBoard();
    const auto& fields = m_fields[form.m_strKind];
    if (const auto problem = CheckNewBoard(form)) {
        return Refuse(problem->m_strText,
                      problem->m_nKey < fields.size() ? fields[problem->m_nKey] : m_newKind);
    }
    // Only the values the technician changed are written; the others keep their lines.
    CNewBoard changed{m_nModifying, form.m_strKind, {}};
    QWidget* firstChanged = nullptr;
    for (std::size_t i = 0; i < form.m_keys.size() && i < m_modifyFrom.size(); ++i) {
        if (form.m_keys[i].second != m_modifyFrom[i]) {
            changed.m_keys.push_back(form.m_keys[i]);
            firstChanged = firstChanged != nullptr ? firstChanged : fields[i];
        }
    }
    const int board = m_nModifying;
    if (changed.m_keys.empty()) {
        LeaveModify();
        m_list->setFocus();
        return true;
    }
    const std::vector<CNewBoard> before = m_changed;
    auto pending = std::find_if(m_changed.begin(), m_changed.end(),
                                [board](const CNewBoard& b) { return b.m_nBoard == board; });
    if (pending == m_changed.end()) {
        m_changed.push_back(changed);
    } else {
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
        m_changed = before;
        Compose();
        return Refuse(m_strProblem, firstChanged);
    }
    LeaveModify();
    ShowBoards(board);
    m_list->setFocus();
    return true;
}

bool CInputDlg::RemoveSelected() {
    const int board = SelectedBoard();
    if (board < 0) {
        return false;
    }
    const std::string name = "Board " + std::to_string(board);
    if (IsNew(board)) {
        // Not saved yet: taking it out only takes back the Add.
        EraseBoard(m_added, board);
    } else {
        if (!InFile(board)) {
            return Refuse(name +
                              " is the built-in one and stands in no file, so there is "
                              "nothing to remove.",
                          m_list);
        }
        if (board == m_nLoadedBoard) {
            return Refuse(name +
                              " is the board the tester reads (\"Input\" \"Board\"), so it is "
                              "not removed. Pick another board and Save first.",
                          m_list);
        }
        std::string source;
        for (const CBoardRow& row : BoardRows(m_shown)) {
            if (row.m_nBoard == board) {
                source = row.m_strKind + ", " + row.m_strSource;
            }
        }
        if (m_prompter.MessageBox("Remove board " + std::to_string(board) + " (" + source +
                                      ") from " + m_strBoardFile +
                                      "? At Save its section goes "
                                      "with every line in it, comments and keys the dialog does "
                                      "not show as well.",
                                  CPrompter::Icon::Question,
                                  CPrompter::Buttons::YesNo) != CPrompter::Answer::Yes) {
            return false;
        }
        if (m_nModifying == board) {
            LeaveModify();
        }
        EraseBoard(m_changed, board);
        m_removed.push_back(board);
    }
    Compose();
    // The tester's board is picked again, so that Save does not change it unasked.
    ShowBoards(m_nLoadedBoard);
    m_list->setFocus();
    return true;
}

bool CInputDlg::Save() {
    const int board = SelectedBoard();
    const std::string channelText = m_channel->text().trimmed().toStdString();
    bool ok = false;
    const int channel = m_channel->text().trimmed().toInt(&ok);
    if (!ok || channel < 0) {
        return Refuse("The setting \"Input\" \"Channel\" holds \"" + channelText +
                          "\", which is not a channel number (0 or more).",
                      m_channel);
    }
    for (const CBoardRow& row : BoardRows(m_shown)) {
        if (row.m_nBoard == board && row.m_nChannels >= 0 && channel >= row.m_nChannels) {
            return Refuse("The setting \"Input\" \"Channel\" holds " + channelText +
                              ", but board " + std::to_string(board) +
                              (row.m_nChannels == 0
                                   ? " has no analog input."
                                   : " has the channels " +
                                         ChannelsText(row.m_nChannels).toStdString() + " only."),
                          m_channel);
        }
    }
    std::string error;
    if (!Edits().Empty()) {
        // The file is read again, so that what changed in it meanwhile stays too.
        std::string text;
        bool exists = false;
        if (!ReadEditedFile(Q(m_strBoardFile), kBoardFile, kMaxBoardFileBytes, text, exists,
                            error)) {
            m_prompter.MessageBox(error, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
            return false;
        }
        const CBoardFileEdit edit = EditBoards(text, exists, Edits(), m_strBoardFile);
        if (!edit.m_strProblem.empty() ||
            !ReplaceEditedFile(Q(m_strBoardFile), kBoardFile, edit.m_strText, error)) {
            m_prompter.MessageBox(edit.m_strProblem.empty() ? error : edit.m_strProblem,
                                  CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
            return false;
        }
        m_added.clear();
        m_changed.clear();
        m_removed.clear();
        LeaveModify();
        m_strText = edit.m_strText;
        m_bExists = true;
        Compose();
    }
    std::vector<CSettingChange> changes;
    if (board >= 0 && board != m_nLoadedBoard) {
        changes.push_back({"Input", "Board", std::to_string(board)});
    }
    if (channelText != m_strLoadedChannel) {
        changes.push_back({"Input", "Channel", channelText});
    }
    if (!changes.empty()) {
        if (!m_store.WriteChanges(changes, error)) {
            m_prompter.MessageBox(error, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
            return false;
        }
        m_nLoadedBoard = board;
        m_strLoadedChannel = channelText;
    }
    if (m_saved) {
        m_saved();
    }
    return true;
}

}  // namespace zv

/*
 * Builds one form row per key of a board kind, in the order BoardFormKeys gives: a device key
 * becomes an editable combo box listing name and description in two columns, a key with choices a
 * fixed combo box, any other a line edit with its default, and Recording or File also get a Browse
 * button. m_fields runs parallel to the kind's keys, so Field, Values, Show and Reset pair them by
 * index. The device list holds the machine's devices in its first m_nListed rows; OfferTyped keeps
 * at most one typed device after them.
 */
#include "board_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <map>

#include "acquisition/board_file_edit.h"
#include "wizard/prompter.h"

namespace zv {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The labels of the keys of a new board, each with a mnemonic of its own among the dialog's.
QString KeyLabel(const std::string& key) {
    // A key missing here gets its name and a colon, with no mnemonic.
    static const std::map<std::string, const char*> labels = {
        {"Signal", "Si&gnal:"},     {"Recording", "&Recording:"}, {"Seed", "S&eed:"},
        {"Channels", "C&hannels:"}, {"Device", "&Device:"},       {"Channel", "C&hannel:"},
        {"Rate", "Ra&te:"},         {"Subdevice", "Subd&evice:"}, {"Range", "Ran&ge:"},
        {"File", "&File:"},
    };
    const auto found = labels.find(key);
    return found != labels.end() ? QString::fromUtf8(found->second) : Q(key + ":");
}

void AddDevice(QStandardItemModel& model, const QString& name, const QString& description) {
    auto* nameItem = new QStandardItem(name);
    // Both columns carry the description as tooltip, so hovering the name in the drop-down shows
    // it too.
    nameItem->setToolTip(description);
    auto* descriptionItem = new QStandardItem(description);
    descriptionItem->setToolTip(description);
    model.appendRow({nameItem, descriptionItem});
}

// Wide enough for a value of its key: a path, a device name, or a number.
int FieldChars(const std::string& key) {
    if (key == "Recording" || key == "File") {
        return 36;
    }
    if (key == "Device") {
        return 24;
    }
    return 10;
}

std::string FieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        return edit->text().trimmed().toStdString();
    }
    return static_cast<const QComboBox*>(field)->currentText().trimmed().toStdString();
}

}  // namespace

CBoardForm::CBoardForm(std::string kind, const std::vector<CInputDevice>& devices,
                       CPrompter& prompter, QWidget* parent)
    : QWidget(parent), m_strKind(std::move(kind)) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    for (const CBoardFormKey& key : BoardFormKeys(m_strKind)) {
        QWidget* field = nullptr;
        if (key.m_bDevice || key.m_pszChoices != nullptr) {
            auto* combo = new QComboBox(this);
            // Only a device may be typed over; a choice key offers its listed values alone.
            combo->setEditable(key.m_bDevice);
            if (key.m_bDevice) {
                // The list shows each device with its description; the field takes the name.
                auto* model = new QStandardItemModel(0, 2, combo);
                for (const CInputDevice& device : devices) {
                    AddDevice(*model, Q(device.m_strDevice), Q(device.m_strDescription));
                }
                auto* view = new QTreeView(combo);
                view->setRootIsDecorated(false);
                view->setHeaderHidden(true);
                view->setAllColumnsShowFocus(true);
                view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
                view->header()->setStretchLastSection(true);
                combo->setModel(model);
                combo->setView(view);
                combo->setModelColumn(0);
                // What is typed stays typed: Return adds the board, not a list entry.
                combo->setInsertPolicy(QComboBox::NoInsert);
                // Never narrower than a device's name such as /dev/comedi0_subd0, even with
                // nothing listed; a longer listed one widens it.
                combo->setMinimumContentsLength(FieldChars(key.m_pszKey));
                combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                // The rows found on the machine; any row after them is a typed device that
                // OfferTyped adds and removes.
                m_nListed = model->rowCount();
                m_device = combo;
            } else {
                // The choices are one '|'-separated string, e.g. "a|b|c" gives three entries.
                combo->addItems(QString::fromUtf8(key.m_pszChoices).split('|'));
            }
            field = combo;
        } else {
            auto* edit = new QLineEdit(QString::fromUtf8(key.m_pszDefault), this);
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                                  FieldChars(key.m_pszKey));
            field = edit;
        }
        field->setAccessibleName(Q(m_strKind + " " + key.m_pszKey));
        auto* row = new QHBoxLayout;
        row->addWidget(field, 2);
        if (const std::string name = key.m_pszKey; name == "Recording" || name == "File") {
            auto* browse = new QPushButton(QStringLiteral("Bro&wse..."), this);
            auto* edit = static_cast<QLineEdit*>(field);
            // The lambda holds prompter by reference, so the prompter must outlive this form; edit
            // is a child of the form, as is the button.
            connect(browse, &QPushButton::clicked, this, [&prompter, edit] {
                CFileDialogOptions options;
                options.m_filters = {{"Recordings (*.raw *.wav *.flac)", "*.raw;*.wav;*.flac"},
                                     {"All Files (*)", "*"}};
                options.m_strInitialName = edit->text().toStdString();
                // No path leaves the field as it was.
                if (const auto path = prompter.GetOpenFileName(options)) {
                    edit->setText(Q(*path));
                }
            });
            row->addWidget(browse);
        }
        row->addWidget(new QLabel(QString::fromUtf8(key.m_pszHint), this));
        auto* label = new QLabel(KeyLabel(key.m_pszKey), this);
        label->setBuddy(field);
        form->addRow(label, row);
        m_fields.push_back(field);
    }
    // Fills in the defaults and picks the initial device once every field exists.
    Reset();
}

QWidget* CBoardForm::Field(const std::string& key) const {
    const auto& keys = BoardFormKeys(m_strKind);
    for (std::size_t i = 0; i < keys.size() && i < m_fields.size(); ++i) {
        // The first field whose key matches; both lists are walked only as far as the shorter.
        if (key == keys[i].m_pszKey) {
            return m_fields[i];
        }
    }
    return nullptr;
}

QWidget* CBoardForm::Field(std::size_t index) const {
    return index < m_fields.size() ? m_fields[index] : nullptr;
}

std::vector<std::pair<std::string, std::string>> CBoardForm::Values() const {
    std::vector<std::pair<std::string, std::string>> values;
    const auto& keys = BoardFormKeys(m_strKind);
    for (std::size_t i = 0; i < keys.size() && i < m_fields.size(); ++i) {
        // Combo boxes give their current text, so a typed device name counts as given.
        values.emplace_back(keys[i].m_pszKey, FieldText(m_fields[i]));
    }
    return values;
}

void CBoardForm::Show(const std::vector<std::string>& values) {
    // Surplus values are ignored; with fewer values the remaining fields keep what they showed.
    for (std::size_t i = 0; i < values.size() && i < m_fields.size(); ++i) {
        const QString value = Q(values[i]);
        if (auto* edit = qobject_cast<QLineEdit*>(m_fields[i])) {
            edit->setText(value);
            continue;
        }
        auto* combo = static_cast<QComboBox*>(m_fields[i]);
        if (combo->isEditable()) {
            // Offering the device first puts a name the machine does not list into the drop-down,
            // marked as not found, before it is shown.
            OfferTyped(value);
            combo->setCurrentText(value);
        } else {
            // A value that is not among the choices shows the first choice: findText gives -1,
            // raised to 0.
            combo->setCurrentIndex(std::max(0, combo->findText(value)));
        }
    }
}

void CBoardForm::OfferTyped(const QString& device) {
    if (m_device == nullptr) {
        return;
    }
    auto* model = static_cast<QStandardItemModel*>(m_device->model());
    // Drops the typed device offered before, so at most one unlisted device follows the found
    // ones.
    if (model->rowCount() > m_nListed) {
        model->removeRows(m_nListed, model->rowCount() - m_nListed);
    }
    // An empty name, or one already offered exactly, adds no row.
    if (!device.isEmpty() && m_device->findText(device, Qt::MatchExactly) < 0) {
        AddDevice(*model, device, QStringLiteral("not found on this machine"));
    }
}

QStringList CBoardForm::OfferedDevices() const {
    QStringList devices;
    if (m_device != nullptr) {
        for (int row = 0; row < m_device->count(); ++row) {
            // The description comes from the model's second column, which the combo box's item
            // text does not include.
            devices << m_device->itemText(row) + QStringLiteral("\t") +
                           m_device->model()->index(row, 1).data().toString();
        }
    }
    return devices;
}

void CBoardForm::Reset() {
    OfferTyped(QString());
    const auto& keys = BoardFormKeys(m_strKind);
    for (std::size_t i = 0; i < keys.size() && i < m_fields.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_fields[i])) {
            edit->setText(QString::fromUtf8(keys[i].m_pszDefault));
        } else if (keys[i].m_bDevice) {
            // The kind's own default (a sound card's "default", the system's capture device),
            // else the first device listed.
            auto* combo = static_cast<QComboBox*>(m_fields[i]);
            const QString fallback = QString::fromUtf8(keys[i].m_pszDefault);
            // Index of the kind's default among the devices; -1 when it has none or it is not
            // listed.
            const int listed = fallback.isEmpty() ? -1 : combo->findText(fallback);
            // Cases: a default listed at row 2 selects row 2; otherwise row 0 when any device is
            // listed, else no row.
            combo->setCurrentIndex(listed >= 0 ? listed : (combo->count() > 0 ? 0 : -1));
            if (listed < 0 && !fallback.isEmpty()) {
                // An unlisted default still shows as typed text, over whatever row was selected.
                combo->setCurrentText(fallback);
            } else if (combo->count() == 0) {
                // No devices and no default leave the field empty.
                combo->setCurrentText(QString());
            }
        } else {
            auto* combo = static_cast<QComboBox*>(m_fields[i]);
            // As in Show: a default not among the choices falls back to the first.
            combo->setCurrentIndex(
                std::max(0, combo->findText(QString::fromUtf8(keys[i].m_pszDefault))));
        }
    }
}

}  // namespace zv

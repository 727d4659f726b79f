// The fields of one board kind in the Input dialog's form: one per key the kind offers
// (BoardFormKeys), each with its hint; a key of the kind's devices as a list of the devices
// found, each with its description, that can be typed over, a key of a few values as a list, a
// recording with a Browse button. The dialog keeps one
// form per kind and shows the one of the kind picked.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/board_kind.h"

class QComboBox;

namespace zv {

class CPrompter;

class CBoardForm : public QWidget {
    Q_OBJECT

public:
    CBoardForm(std::string kind, const std::vector<CInputDevice>& devices, CPrompter& prompter,
               QWidget* parent = nullptr);

    const std::string& Kind() const { return m_strKind; }
    // The field of a key: a line edit or a combo box; null for a key the kind does not offer.
    QWidget* Field(const std::string& key) const;
    QWidget* Field(std::size_t index) const;
    // Key and value of each field in the order of the kind's keys, the value trimmed.
    std::vector<std::pair<std::string, std::string>> Values() const;
    // Shows the values, one per key, as the board file's edit model gives them.
    void Show(const std::vector<std::string>& values);
    // Back to the defaults, for the next new board.
    void Reset();
    // The devices the Device field offers, each "name<TAB>description".
    QStringList OfferedDevices() const;

private:
    // Offers a device shown that the machine does not list, after the ones it lists.
    void OfferTyped(const QString& device);

    std::string m_strKind;
    std::vector<QWidget*> m_fields;  // as BoardFormKeys
    QComboBox* m_device = nullptr;   // the Device field, when the kind has one
    int m_nListed = 0;               // the devices found, ahead of any typed one
};

}  // namespace zv

#pragma once

class QComboBox;
class QWidget;

namespace zv {

// An editable state box: the empty entry and the fifty states with "DC", sorted, with the
// empty entry first. Typed text stays as typed (no completion, nothing added to the list).
QComboBox* MakeStateCombo(QWidget* parent);

}  // namespace zv

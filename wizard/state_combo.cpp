/*
 * Builds the editable state box: the codes become Latin-1 strings, are sorted so the empty entry
 * leads, and fill a combo that never adds or completes typed text.
 */
#include "state_combo.h"

#include <QComboBox>
#include <QStringList>

namespace zv {

QComboBox* MakeStateCombo(QWidget* parent) {
    static const char* const kStates[] = {
        "",   "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI",
        "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS",
        "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR",
        "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
    QStringList entries;
    for (const char* state : kStates) {
        entries << QString::fromLatin1(state);
    }
    entries.sort();  // the box sorts its entries; the empty one comes first
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // NoInsert keeps Enter from adding typed text as a new item, and a null completer stops the
    // box filling in a matching code, so the text stays exactly as typed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->addItems(entries);
    combo->setMinimumContentsLength(4);
    return combo;
}

}  // namespace zv

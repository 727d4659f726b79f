/*
 * Lays out the two pressure pages: two labelled rows in a grid, each an edit followed by a spin
 * button and a psi label. DoDataExchange moves both edits to and from the two double members
 * through DDX_Pressure. The begin and end pages differ only in the caption and label texts they
 * pass in.
 */
#include "press_ppg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "data_exchange.h"
#include "spin_button.h"

namespace zv {
namespace {

// The edit was created as a child of the page; adding it to the row reparents it into the returned
// box. The unit label's object name is the edit's name plus "Unit".
QWidget* EditWithSpin(QLineEdit* edit, const char* spinId, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit);
    auto* spin = new CSpinButton(edit, box);
    spin->setObjectName(QString::fromLatin1(spinId));
    row->addWidget(spin);
    // The unit the box is read in; the job files keep the bare number.
    auto* unit = new QLabel(QObject::tr("psi"), box);
    unit->setObjectName(edit->objectName() + QStringLiteral("Unit"));
    row->addSpacing(4);
    row->addWidget(unit);
    return box;
}

}  // namespace

CPressPpg::CPressPpg(const QString& caption, const QString& bottleLabel, const QString& tankLabel,
                     QWidget* parent)
    : CVerizoPpg(caption, parent), m_pBottle(new QLineEdit(this)), m_pTank(new QLineEdit(this)) {
    m_pBottle->setObjectName(QStringLiteral("1039"));
    m_pTank->setObjectName(QStringLiteral("1040"));
    auto* grid = new QGridLayout(this);
    auto* bottle = new QLabel(bottleLabel, this);
    // With a buddy set, the & in the label texts gives Alt+B and Alt+T, which focus the bottle and
    // tank edits.
    bottle->setBuddy(m_pBottle);
    auto* tank = new QLabel(tankLabel, this);
    tank->setBuddy(m_pTank);
    grid->addWidget(bottle, 0, 0);
    grid->addWidget(EditWithSpin(m_pBottle, "1041", this), 0, 1);
    grid->addWidget(tank, 1, 0);
    grid->addWidget(EditWithSpin(m_pTank, "1042", this), 1, 1);
    // The empty third column and third row take the spare room, so both rows stay packed at the
    // top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    grid->setVerticalSpacing(16);
    setTabOrder(m_pBottle, m_pTank);
    BindChange(m_pBottle);
    BindChange(m_pTank);
}

void CPressPpg::DoDataExchange(CDataExchange& dx) {
    DDX_Pressure(dx, m_pBottle, m_dBottlePressure);
    DDX_Pressure(dx, m_pTank, m_dTankPressure);
}

CBeginPressPpg::CBeginPressPpg(QWidget* parent)
    : CPressPpg(tr("Beginning Pressure"), tr("Input Beginning &Bottle Pressure:"),
                tr("Input Beginning &Tank Pressure:"), parent) {}

CEndPressPpg::CEndPressPpg(QWidget* parent)
    : CPressPpg(tr("Ending Pressure"), tr("Input Ending &Bottle Pressure:"),
                tr("Input Ending &Tank Pressure:"), parent) {}

}  // namespace zv

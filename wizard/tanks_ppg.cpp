/*
 * Builds the Tanks page: a Location group with the site fields, and a Tank Information group with
 * the description and seven fields laid out in two columns. Each field gets an object name, a
 * place in the tab chain and a BindChange hook. ResetPage empties the m_str members, and
 * DoDataExchange pairs each widget with its member through DDX_Text, or DDX_CBString for the state
 * box.
 */
#include "tanks_ppg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data_exchange.h"
#include "state_combo.h"

namespace zv {
namespace {

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The ampersand in the label's text then moves focus to the buddy field.
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Runs from the member initializers; the base page is built by then, so this is a valid parent,
// and the edit is deleted with the page.
QLineEdit* CTanksPpg::AddEdit(const char* id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

CTanksPpg::CTanksPpg(QWidget* parent)
    : CVerizoPpg(tr("Tanks"), parent),
      m_pSiteAddress(AddEdit("1003")),
      m_pSiteCity(AddEdit("1004")),
      m_pSiteState(MakeStateCombo(this)),
      m_pSiteZip(AddEdit("1006")),
      m_pDescription(AddEdit("1038")),
      m_pCapacity(AddEdit("1002")),
      m_pDiameter(AddEdit("1007")),
      m_pMaterial(AddEdit("1008")),
      m_pManufacturer(AddEdit("1009")),
      m_pProductType(AddEdit("1011")),
      m_pLevel(AddEdit("1012")),
      m_pSGU(AddEdit("1013")) {
    // MakeStateCombo sets no object name, so the state box gets its name here.
    m_pSiteState->setObjectName(QStringLiteral("1005"));

    auto* page = new QVBoxLayout(this);
    auto* location = new QGroupBox(tr("Location"), this);
    auto* site = new QGridLayout(location);
    site->addWidget(Label(tr("&Address:"), m_pSiteAddress, location), 0, 0);
    // The address spans columns 1 to 5, so it lines up with the city, state and zip row beneath
    // it.
    site->addWidget(m_pSiteAddress, 0, 1, 1, 5);
    site->addWidget(Label(tr("C&ity:"), m_pSiteCity, location), 1, 0);
    site->addWidget(m_pSiteCity, 1, 1);
    site->addWidget(Label(tr("Sta&te:"), m_pSiteState, location), 1, 2);
    site->addWidget(m_pSiteState, 1, 3);
    site->addWidget(Label(tr("&Zip:"), m_pSiteZip, location), 1, 4);
    site->addWidget(m_pSiteZip, 1, 5);
    // The city widens three times as fast as the zip; the state column does not stretch.
    site->setColumnStretch(1, 3);
    site->setColumnStretch(5, 1);
    page->addWidget(location);

    page->addWidget(new QLabel(
        tr("Select a tank from the list above and edit the tank information below."), this));

    auto* information = new QGroupBox(tr("Tank Information"), this);
    auto* tank = new QGridLayout(information);
    tank->addWidget(Label(tr("&Description:"), m_pDescription, information), 0, 0);
    tank->addWidget(m_pDescription, 0, 1, 1, 3);
    const std::pair<QString, QLineEdit*> fields[] = {{tr("&Capacity:"), m_pCapacity},
                                                     {tr("Dia&meter:"), m_pDiameter},
                                                     {tr("Mate&rial:"), m_pMaterial},
                                                     {tr("Ma&nufacturer:"), m_pManufacturer},
                                                     {tr("&Product Type:"), m_pProductType},
                                                     {tr("Le&vel:"), m_pLevel},
                                                     {tr("SG&U:"), m_pSGU}};
    // Two pairs of label and field per row, starting at row 1 below the description. Example:
    // index 0 (Capacity) goes to row 1, column 0; index 1 (Diameter) to row 1, column 2; index 6
    // (SGU) to row 4, column 0, alone.
    int index = 0;
    for (const auto& [text, edit] : fields) {
        const int row = 1 + index / 2;
        const int column = (index % 2) * 2;
        tank->addWidget(Label(text, edit, information), row, column);
        tank->addWidget(edit, row, column + 1);
        ++index;
    }
    tank->setColumnStretch(1, 1);
    tank->setColumnStretch(3, 1);
    page->addWidget(information);
    page->addStretch(1);

    // Chains each widget to the next, so Tab runs from the site fields through the tank fields.
    QWidget* order[] = {m_pSiteAddress,  m_pSiteCity,    m_pSiteState, m_pSiteZip,
                        m_pDescription,  m_pCapacity,    m_pDiameter,  m_pMaterial,
                        m_pManufacturer, m_pProductType, m_pLevel,     m_pSGU};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // The state box is a QComboBox, not a QLineEdit, so it is bound by its own call after the
    // loop.
    for (QLineEdit* edit :
         {m_pSiteAddress, m_pSiteCity, m_pSiteZip, m_pDescription, m_pCapacity, m_pDiameter,
          m_pMaterial, m_pManufacturer, m_pProductType, m_pLevel, m_pSGU}) {
        BindChange(edit);
    }
    BindChange(m_pSiteState);
}

void CTanksPpg::ResetPage() {
    // The base page resets first; then every exchanged string is emptied.
    CVerizoPpg::ResetPage();
    for (std::string* member : {&m_strSiteAddress, &m_strSiteCity, &m_strSiteState, &m_strSiteZip,
                                &m_strDescription, &m_strCapacity, &m_strDiameter, &m_strMaterial,
                                &m_strManufacturer, &m_strProductType, &m_strLevel, &m_strSGU}) {
        member->clear();
    }
}

// Each widget pairs with the member of the same suffix; the state box goes through DDX_CBString,
// not DDX_Text.
void CTanksPpg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, m_pSiteAddress, m_strSiteAddress);
    DDX_Text(dx, m_pSiteCity, m_strSiteCity);
    DDX_CBString(dx, m_pSiteState, m_strSiteState);
    DDX_Text(dx, m_pSiteZip, m_strSiteZip);
    DDX_Text(dx, m_pDescription, m_strDescription);
    DDX_Text(dx, m_pCapacity, m_strCapacity);
    DDX_Text(dx, m_pDiameter, m_strDiameter);
    DDX_Text(dx, m_pMaterial, m_strMaterial);
    DDX_Text(dx, m_pManufacturer, m_strManufacturer);
    DDX_Text(dx, m_pProductType, m_strProductType);
    DDX_Text(dx, m_pLevel, m_strLevel);
    DDX_Text(dx, m_pSGU, m_strSGU);
}

}  // namespace zv

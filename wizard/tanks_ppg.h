// The Tanks page: the job's site ("Location") and the description of the selected tank.
#pragma once

#include <string>

#include "verizo_ppg.h"

// The header holds only pointers, so forward declarations are enough.
class QComboBox;
class QLineEdit;

namespace zv {

// Page of the sheet whose public m_str members carry the site fields and the selected tank's
// fields through DoDataExchange.
class CTanksPpg : public CVerizoPpg {
    Q_OBJECT

public:
    explicit CTanksPpg(QWidget* parent = nullptr);

    void ResetPage() override;
    // The manual section named for this page.
    QString ManualSection() const override {
        return QStringLiteral("Testing one tank step by step");
    }

    // Job-level.
    std::string m_strSiteAddress;
    // The site fields apply to the whole job; the fields below change with the selected tank.
    std::string m_strSiteCity;
    std::string m_strSiteState;
    std::string m_strSiteZip;
    // The selected tank's.
    std::string m_strDescription;
    std::string m_strCapacity;
    std::string m_strDiameter;
    std::string m_strMaterial;
    std::string m_strManufacturer;
    std::string m_strProductType;
    std::string m_strLevel;
    std::string m_strSGU;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Makes a line edit parented to the page and named by id.
    QLineEdit* AddEdit(const char* id);

    // All widgets are owned by the page through Qt parenting; these pointers only reach them.
    QLineEdit* m_pSiteAddress;
    QLineEdit* m_pSiteCity;
    QComboBox* m_pSiteState;
    QLineEdit* m_pSiteZip;
    QLineEdit* m_pDescription;
    QLineEdit* m_pCapacity;
    QLineEdit* m_pDiameter;
    QLineEdit* m_pMaterial;
    QLineEdit* m_pManufacturer;
    QLineEdit* m_pProductType;
    QLineEdit* m_pLevel;
    QLineEdit* m_pSGU;
};

}  // namespace zv

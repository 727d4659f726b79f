// A failed operation of the spreadsheet layer, carrying its description in plain words.
#pragma once

#include <string>
#include <utility>

#include "base/framework_exceptions.h"

namespace zv {

class CSheetException : public CException {
public:
    explicit CSheetException(std::string description) : m_strDescription(std::move(description)) {}
    std::string ErrorText() const override { return m_strDescription; }

    std::string m_strDescription;
};

}  // namespace zv

// A board-library failure as an exception: the library's error code and its message.
#pragma once

#include <string>

#include "base/framework_exceptions.h"
#include "board_set.h"

namespace zv {

class CSigException : public CException {
public:
    explicit CSigException(int errorCode) : m_nErrorCode(errorCode) {}
    // A refusal the channel makes itself: the code's own text and these words, not those of
    // the device's last failure.
    CSigException(int errorCode, std::string detail)
        : m_nErrorCode(errorCode), m_strDetail(std::move(detail)), m_bOwnWords(true) {}
    // A failed call on a board: its code and the device's words on it, taken when it failed.
    explicit CSigException(const CBoardFailure& failure)
        : CSigException(failure.m_nCode, failure.m_strDetail) {}

    // The library's text for the code, or "UL Error %d" when the library has none; at most
    // maxLength - 1 characters. Sets *helpContext to 0 when asked for one.
    bool GetErrorMessage(char* text, unsigned maxLength,
                         unsigned* helpContext = nullptr) const override;
    std::string ErrorText() const override;

    int m_nErrorCode;
    std::string m_strDetail;
    // The text is the code's own with m_strDetail, not the library's last failure's.
    bool m_bOwnWords = false;
};

[[noreturn]] void ThrowSigException(int errorCode);

// Tells the library to report failures only through return codes and declares the revision
// this program was built against; a refused declaration throws CSigException.
void SigInitLibrary();

}  // namespace zv

/*
 * Turns board-library error codes into exception text and sets the library up at start. The text
 * is either the library's message for a code or, for refusals the channel makes itself, the code's
 * own text joined with the detail words.
 */
#include "sig_exception.h"

#include "base/c_locale.h"
#include "board_library.h"

namespace zv {

std::string CSigException::ErrorText() const {
    if (m_bOwnWords) {
        const char* own = BoardErrorMessage(m_nErrorCode);
        if (m_strDetail.empty()) {
            // With no detail and no text for the code, only the number is given.
            return own != nullptr ? std::string(own) : FormatC("UL Error %d", m_nErrorCode);
        }
        return own != nullptr ? std::string(own) + " " + m_strDetail : m_strDetail;
    }
    char text[kErrMsgLength] = {};
    // A failed lookup in the library also falls back to the numbered form.
    if (cbGetErrMsg(m_nErrorCode, text) != kNoErrors) {
        return FormatC("UL Error %d", m_nErrorCode);
    }
    return text;
}

bool CSigException::GetErrorMessage(char* text, unsigned maxLength, unsigned* helpContext) const {
    return CopyMessage(ErrorText(), text, maxLength, helpContext);
}

void ThrowSigException(int errorCode) {
    throw CSigException(errorCode);
}

void SigInitLibrary() {
    cbErrHandling(0, 0);
    float revision = kLibraryRevision;
    if (const int error = cbDeclareRevision(&revision)) {
        ThrowSigException(error);
    }
}

}  // namespace zv

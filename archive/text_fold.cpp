#include "text_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "base/job_text.h"

namespace zv {
namespace {

constexpr char16_t kCombiningDotAbove = 0x0307;

// The canonical caseless form of Unicode (D145): NFD, full case folding, NFD again.
bool CaselessDecomposed(icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) {
        return false;
    }
    text = nfd->normalize(text, status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    text = nfd->normalize(text, status);
    return U_SUCCESS(status);
}

}  // namespace

std::string FoldCase(const std::string& text) {
    const std::string utf8 = JobTextUtf8(text);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(utf8);
    if (!CaselessDecomposed(unicode)) {
        // ICU's tables are built into its library; without them every text folds as it stands.
        return utf8;
    }
    icu::UnicodeString kept;
    for (int32_t i = 0; i < unicode.length(); ++i) {
        const char16_t unit = unicode.charAt(i);
        if (unit == kCombiningDotAbove && i > 0 && unicode.charAt(i - 1) == u'i') {
            continue;
        }
        kept.append(unit);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        kept = nfc->normalize(kept, status);
    }
    std::string folded;
    kept.toUTF8String(folded);
    return folded;
}

}  // namespace zv

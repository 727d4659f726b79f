/*
 * Formats a tank record's date and time texts, turns its verdict to and from a word, and clears
 * its series. Both constructors and StampTestTime go through FormatTankDate and FormatTankTime
 * with a single calendar time, so the two texts always describe the same moment. ClearReference
 * and ClearTest empty one series together with everything kept about it, and remember the id of
 * the run being discarded.
 */
#include "tank_info.h"

#include "base/c_locale.h"
#include "job/marker_text.h"

namespace zv {
namespace {

// A time that localtime_r cannot convert gives the empty text; the C locale scope fixes the
// letters %p writes (AM/PM) whatever the user's locale. Example: 14:05 gives 02:05PM.
std::string FormatLocalTime(std::time_t when, const char* format) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        return {};
    }
    CCLocaleScope c;
    // strftime returns 0 when the text does not fit, so an overlong result becomes the empty text
    // rather than a cut one.
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace

std::string FormatTankDate(std::time_t when) {
    return FormatLocalTime(when, "%m/%d/%y");
}

std::string FormatTankTime(std::time_t when) {
    return FormatLocalTime(when, "%I:%M%p");
}

CTankInfo::CTankInfo() : CTankInfo(std::time(nullptr)) {}

CTankInfo::CTankInfo(std::time_t when)
    : m_strTestDate(FormatTankDate(when)), m_strTestTime(FormatTankTime(when)) {}

void CTankInfo::StampTestTime(std::time_t when) {
    m_strTestDate = FormatTankDate(when);
    m_strTestTime = FormatTankTime(when);
}

void CTankInfo::SetResultWord(const std::string& word) {
    if (EqualNoCase(word, "GOOD")) {
        m_nTestResult = kResultGood;
    } else if (EqualNoCase(word, "FAIL")) {
        m_nTestResult = kResultFail;
    } else if (EqualNoCase(word, "INPUT-FAILED")) {
        m_nTestResult = kResultInputFailed;
    } else {
        m_nTestResult = kResultNone;
    }
}

// The default covers kResultNone and any other code.
std::string CTankInfo::GetResultWord(bool bBlankIfUnknown) const {
    switch (m_nTestResult) {
        case kResultGood:
            return "GOOD";
        case kResultFail:
            return "FAIL";
        case kResultInputFailed:
            return "INPUT-FAILED";
        default:
            return bBlankIfUnknown ? std::string() : std::string("UNKNOWN");
    }
}

// Clearing the reference also drops m_judgedWith; the discarded id is overwritten only when the
// series had a run identity, so a series without one leaves the earlier discarded id in place.
bool CTankInfo::ClearReference() {
    if (m_listReference.empty()) {
        return false;
    }
    m_listReference.clear();
    m_nReferenceStatus = kStatusNone;
    m_judgedWith.reset();
    m_referenceResampled.reset();
    m_referenceBands.reset();
    if (m_referenceRun) {
        m_strReferenceDiscarded = m_referenceRun->m_strId;
        m_referenceRun.reset();
    }
    return true;
}

// The test delay goes with the test series, so a later test without a delay of its own is read as
// taking kOlderTestDelay.
bool CTankInfo::ClearTest() {
    if (m_listTest.empty()) {
        return false;
    }
    m_listTest.clear();
    m_nTestResult = kResultNone;
    m_testResampled.reset();
    m_nTestDelay.reset();
    m_testBands.reset();
    if (m_testRun) {
        m_strTestDiscarded = m_testRun->m_strId;
        m_testRun.reset();
    }
    return true;
}

}  // namespace zv

// What a page of the test sheet may ask of the sheet that holds it. The sheet implements it;
// pages reach it through CVerizoPpg::GetSheet.
#pragma once

#include <ctime>
#include <string>

namespace zv {

class CDlgStatusBar;
class CPrompter;
class CProfileReader;
class CTankInfo;
class CVerizoPpg;

class CPageHost {
public:
    virtual ~CPageHost() = default;

    // A page reports a change of one of its fields: the job is modified.
    virtual void OnPageChanged(CVerizoPpg& page) = 0;
    // Brings the page to the front (a failed transfer shows the offending field).
    virtual void ShowPage(CVerizoPpg& page) = 0;

    virtual CPrompter& Prompter() = 0;
    virtual const CProfileReader& Profile() const = 0;
    // The sheet's status bar, or none when it could not be made.
    virtual CDlgStatusBar* StatusBar() = 0;

    // The selected tank's record, or none while no tank is selected.
    virtual CTankInfo* GetCurTank() = 0;
    // Names the selected tank for the capture pages ("Tank 2: T2 Diesel"); empty while none is.
    virtual std::string CurTankTitle() { return {}; }
    // True when the selected tank's reference is classified OK.
    virtual bool IsReferenceOk() = 0;
    // Moves the per-tank values between the pages and the record at the index.
    virtual bool ExchangeTankData(int index, bool store) = 0;
    // Locks (false) or unlocks (true) the tank list and the tabs during a capture run.
    virtual void EnableTankSelection(bool enable) = 0;
    // Rewrites the Status cell of the selected tank's row.
    virtual void RefreshTankStatus() = 0;
    // The sheet's clock: when a test run ends, its tank is stamped with this time.
    virtual std::time_t Now() const = 0;
    // Clears the selected tank's test series and result, whose reference was replaced; the Test
    // page and the tank's row show it at once.
    virtual void ClearTankTest() = 0;
    // A reference (test false) or test run ended and its tank holds what it left.
    virtual void OnRunEnded(bool /*test*/) {}
};

}  // namespace zv

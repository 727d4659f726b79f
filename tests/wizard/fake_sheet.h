// A sheet for capture-page tests: settings in memory, a prompter that records its boxes and
// answers the Save As dialog, four tanks, and a record of what the pages asked of the sheet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/fake_profile.h"
#include "job/tank_info.h"
#include "wizard/analog_input_ppg.h"
#include "wizard/page_host.h"
#include "wizard/prompter.h"

namespace zv::testing {

// Records every message box with its icon and answers each one Ok. The open dialog always comes
// back cancelled. The save dialog counts its calls, keeps the options it was given and returns
// saveAnswer, so it stays cancelled until a test sets a path.
class FakePrompter : public CPrompter {
public:
    Answer MessageBox(const std::string& text, Icon icon, Buttons) override {
        messages.push_back({text, icon});
        return Answer::Ok;
    }
    std::optional<std::string> GetOpenFileName(const CFileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> GetSaveFileName(const CFileDialogOptions& options) override {
        ++saveDialogs;
        lastOptions = options;
        return saveAnswer;
    }

    std::vector<std::pair<std::string, Icon>> messages;
    std::optional<std::string> saveAnswer;
    int saveDialogs = 0;
    CFileDialogOptions lastOptions;
};

class FakeSheet : public CPageHost {
public:
    void OnPageChanged(CVerizoPpg&) override { ++changes; }
    void ShowPage(CVerizoPpg&) override {}
    CPrompter& Prompter() override { return prompter; }
    const CProfileReader& Profile() const override { return profile; }
    CDlgStatusBar* StatusBar() override { return nullptr; }
    // current is -1 while no tank is selected, and otherwise an index into the four tanks.
    CTankInfo* GetCurTank() override { return current >= 0 ? &tanks[current] : nullptr; }
    // True only when a tank is selected and its reference status is kStatusOk.
    bool IsReferenceOk() override {
        return GetCurTank() != nullptr && GetCurTank()->m_nReferenceStatus == kStatusOk;
    }
    // Loading hands the selected tank's series to the capture pages, as the sheet does.
    bool ExchangeTankData(int index, bool store) override {
        // Only loading acts; storing changes nothing and still reports success. Loading selects
        // index first, so each page's series comes from that tank, and an index of -1 gives every
        // page the empty list.
        if (!store) {
            current = index;
            // Declared outside the loop so that every page without a tank is handed the same empty
            // series.
            const CSampleList none;
            for (auto& [page, reference] : pages) {
                CTankInfo* tank = GetCurTank();
                page->LoadSeries(tank == nullptr ? none
                                 : reference     ? tank->m_listReference
                                                 : tank->m_listTest);
            }
        }
        return true;
    }
    // Keeps every call in order, so a test can check the whole sequence of enable and disable.
    void EnableTankSelection(bool enable) override { selection.push_back(enable); }
    void RefreshTankStatus() override {
        // Holds the current tank's result word, or is empty with no tank. The counter counts
        // refreshes whether or not a tank is selected.
        statusCell = GetCurTank() != nullptr ? GetCurTank()->GetResultWord(true) : "";
        ++statusRefreshes;
    }

    std::time_t Now() const override { return now; }
    // Empties the current tank's test series and resets its result to -1. The call is counted even
    // when no tank is selected.
    void ClearTankTest() override {
        if (GetCurTank() != nullptr) {
            GetCurTank()->m_listTest.clear();
            GetCurTank()->m_nTestResult = -1;
        }
        ++testClears;
    }

    // Attaches the page and records whether it shows the reference or the test series. Only pages
    // added this way are fed by ExchangeTankData.
    void Add(CAnalogInputPpg& page, bool reference) {
        page.AttachToSheet(this);
        pages.push_back({&page, reference});
    }

    FakeProfile profile;
    FakePrompter prompter;
    std::array<CTankInfo, 4> tanks;
    int current = -1;
    // Returned by Now; it stays 0 unless a test sets it.
    std::time_t now = 0;
    std::vector<std::pair<CAnalogInputPpg*, bool>> pages;
    std::vector<bool> selection;
    std::string statusCell;
    int statusRefreshes = 0;
    int testClears = 0;
    int changes = 0;
};

}  // namespace zv::testing

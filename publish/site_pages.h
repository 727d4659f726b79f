// The pages of the office's website, made as text: the index and the due list (filled by the
// site's script from the data files), a page per site and a page per tank with its history
// table and its chart of the two mean ratios. Every page declares its language, carries a
// Content-Security-Policy that lets it load only the site's own files, and shows each verdict
// as a word.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "publish/site_model.h"

namespace zv {

// The policy of every page: nothing but the site's own scripts, styles and images; no plugin,
// no form, no other base.
inline constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";

// How a test's record shows on its tank's page.
enum class ERecordShown { Linked, NotPublished, NoRecord };

struct CPageContext {
    std::string m_strVersion;  // the program's
    std::string m_strToday;    // the day of publishing, "YYYY-MM-DD" (index and due list only)
    int m_nIntervalDays = 0;
    std::size_t m_nChunks = 0;  // data files data/tanks-N.js
    std::size_t m_nDue = 0;     // tanks due on the day of publishing
    // The record of a test: linked, not published (made without records), none (the run says
    // why).
    std::function<ERecordShown(const CPublishRun&)> m_recordShown;
};

// The tanks as data files of at most perChunk rows each, in the model's order: each adds its
// rows to self.zevoduTanks.
std::vector<std::string> TankDataFiles(const CPublishModel& model, std::size_t perChunk);

std::string IndexPage(const CPublishModel& model, const CPageContext& context);
std::string DuePage(const CPublishModel& model, const CPageContext& context);
std::string SitePage(const CPublishModel& model, const CPublishSite& site,
                     const CPageContext& context);
std::string TankPage(const CPublishModel& model, const CPublishTank& tank,
                     const CPageContext& context);

// The tank's tests (superseded ones left out) as an SVG chart of both mean ratios over time;
// a paragraph saying so when no test has a ratio to draw.
std::string RatioChart(const CPublishModel& model, const CPublishTank& tank);

// Where the pages are, relative to the site's folder.
std::string SitePagePath(const CPublishSite& site);  // "sites/<id>.html"
std::string TankPagePath(const CPublishTank& tank);  // "tanks/<site id>-<tank>.html"
std::string RecordPath(const CPublishRun& run);      // "records/<run id>.pdf"
std::string DataFilePath(std::size_t chunk);         // "data/tanks-<N>.js"

}  // namespace zv

/*
 * Builds the text of the published site's pages: the index and due pages, one page per site and
 * per tank, and the script data files behind the list views. Each page function puts together its
 * main part and hands it to Page, which wraps it in the shared head, navigation and footer, and
 * takes root so that links from pages in sites/ and tanks/ climb back to the top. The index and
 * due pages hold only an empty table; ListScripts loads the chunks that TankDataFiles makes, and
 * site.js fills the table from them. The path functions name every file, so links and written
 * files agree.
 */
#include "site_pages.h"

#include <algorithm>
#include <cmath>

#include "base/c_locale.h"
#include "publish/html_text.h"

namespace zv {
namespace {

// The page around its main part. root leads from the page to the site's folder ("" or "../").
std::string Page(const std::string& title, const std::string& root, const std::string& bodyAttrs,
                 const std::string& main, const std::string& scripts,
                 const CPageContext& context, const std::string& footer) {
    // The reserve allows about 2 KB for the fixed markup around main, so the appends seldom have
    // to grow the string.
    std::string page;
    page.reserve(main.size() + 2048);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    page += kPagePolicy;
    page += "\">\n<meta name=\"referrer\" content=\"no-referrer\">\n";
    page += "<title>" + title + " - Zevodu</title>\n";
    page += "<link rel=\"icon\" href=\"" + root + "icon.svg\" type=\"image/svg+xml\">\n";
    page += "<link rel=\"stylesheet\" href=\"" + root + "site.css\">\n</head>\n";
    page += "<body" + bodyAttrs + ">\n<header>\n<nav aria-label=\"Site\"><a href=\"" + root +
            "index.html\">All tanks</a> <a href=\"" + root + "due.html\">Due list</a></nav>\n";
    page += "</header>\n<main>\n" + main + "</main>\n<footer><p>" + footer +
            "Published by Zevodu " + HtmlText(context.m_strVersion) +
            " from its test archive. Confidential.</p></footer>\n";
    page += scripts + "</body>\n</html>\n";
    return page;
}

// Shows an ISO start with a space in place of its 'T', so "…T08:15:00" reads "… 08:15:00"; shorter
// texts are returned as they are.
std::string Started(const std::string& started) {
    std::string text = started;
    if (text.size() > 10 && text[10] == 'T') {
        text[10] = ' ';
    }
    return text;
}

// An empty word means no test at all; GOOD and OK get the good style, and any other word gets the
// bad one.
std::string VerdictMark(const std::string& word) {
    if (word.empty()) {
        return "<span class=\"verdict verdict-none\">no test</span>";
    }
    const char* kind = word == "GOOD" || word == "OK" ? "good" : "bad";
    return std::string("<span class=\"verdict verdict-") + kind + "\">" + HtmlText(word) +
           "</span>";
}

// Empty text reads "none"; any other text is escaped for HTML.
std::string OrNone(const std::string& text) {
    return text.empty() ? std::string("none") : HtmlText(text);
}

std::string SiteName(const std::string& site) {
    return site.empty() ? std::string("(no site given)") : HtmlText(site);
}

// One script tag per data chunk, in chunk order, and site.js last, so every chunk has pushed its
// tanks before the script reads them. The links resolve only when m_nChunks equals the number of
// files TankDataFiles made.
std::string ListScripts(const CPageContext& context) {
    std::string scripts;
    for (std::size_t i = 0; i < context.m_nChunks; ++i) {
        scripts += "<script src=\"" + DataFilePath(i) + "\"></script>\n";
    }
    return scripts + "<script src=\"site.js\"></script>\n";
}

// The data-sort key tells the script which field to sort by, so two headings can share a key, as
// both due columns do.
std::string SortHeading(const char* key, const char* label, const char* className = nullptr) {
    std::string th = "<th scope=\"col\" data-sort=\"";
    th += key;
    th += "\"";
    if (className != nullptr) {
        th += std::string(" class=\"") + className + "\"";
    }
    return th + "><button type=\"button\">" + label + "</button></th>";
}

// The filters and the table the site's script fills.
std::string TankList(bool due, const std::string& caption) {
    // The filters start hidden and the body starts empty, because only the script fills them. The
    // noscript note points to the pages that work without it.
    std::string html =
        "<div id=\"filters\" class=\"filters\" role=\"search\" aria-label=\"Filter the tanks\" "
        "hidden>\n"
        "<label for=\"f-customer\">Customer<input id=\"f-customer\" type=\"search\" "
        "autocomplete=\"off\"></label>\n"
        "<label for=\"f-site\">Site<input id=\"f-site\" type=\"search\" "
        "autocomplete=\"off\"></label>\n"
        "<label for=\"f-verdict\">Last verdict<select id=\"f-verdict\">"
        "<option value=\"\">Any</option><option>GOOD</option><option>FAIL</option>"
        "<option>INPUT-FAILED</option><option>INCOMPLETE</option><option>UNKNOWN</option>"
        "<option value=\"none\">no test</option></select></label>\n"
        "<label for=\"f-due\">Due on or before<input id=\"f-due\" type=\"date\"></label>\n"
        "</div>\n<p id=\"count\" role=\"status\" aria-live=\"polite\"></p>\n"
        "<noscript><p>This list needs JavaScript. Each site's page and due.csv show the same "
        "without it.</p></noscript>\n"
        "<div class=\"scroll\">\n<table id=\"tanks\">\n<caption>" +
        caption + "</caption>\n<thead><tr>";
    // The due view puts the due date and days overdue first and swaps the last Due column for Why,
    // which gives 9 columns against the index's 7.
    if (due) {
        html += SortHeading("due", "Due date") + SortHeading("due", "Days overdue", "number");
    }
    html += SortHeading("customer", "Customer") + SortHeading("site", "Site") +
            SortHeading("tank", "Tank") + SortHeading("description", "Description") +
            SortHeading("verdict", "Last verdict") +
            SortHeading("lastComplete", "Last complete test");
    html += due ? SortHeading("reason", "Why") : SortHeading("due", "Due");
    html += "</tr></thead>\n<tbody></tbody>\n</table>\n</div>\n"
            "<button id=\"more\" type=\"button\" hidden>Show more tanks</button>\n";
    return html;
}

// Round steps for an axis: 1, 2 or 5 times a power of ten.
double TickStep(double span, int ticks) {
    // Works from span/ticks: for a span of 0.37 over 5 ticks, raw is 0.074, the power of ten below
    // it is 0.01, and the first of 1, 2, 5 or 10 times 0.01 that reaches 0.074 is 0.1.
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

// A run's start as days since 1970, with the time of day as a fraction.
double TimeOf(const std::string& started) {
    // A start with no readable day gives NaN, which RatioChart uses to leave the run out.
    const std::optional<long> day = DayNumber(started);
    if (!day) {
        return NAN;
    }
    double fraction = 0.0;
    // The clock part is read only when the text reaches seconds after a 'T'; "T06:00:00" adds
    // 21600/86400 = 0.25 to the day number.
    if (started.size() >= 19 && started[10] == 'T') {
        fraction = (std::atoi(started.substr(11, 2).c_str()) * 3600 +
                    std::atoi(started.substr(14, 2).c_str()) * 60 +
                    std::atoi(started.substr(17, 2).c_str())) /
                   86400.0;
    }
    return static_cast<double>(*day) + fraction;
}

}  // namespace

// Site, tank and record paths come only from ids, never from the job's texts, and each sits one
// folder below the site's root.
std::string SitePagePath(const CPublishSite& site) {
    return "sites/" + site.m_strId + ".html";
}

std::string TankPagePath(const CPublishTank& tank) {
    return "tanks/" + tank.m_strPageId + ".html";
}

std::string RecordPath(const CPublishRun& run) {
    return "records/" + run.m_strRunId + ".pdf";
}

std::string DataFilePath(std::size_t chunk) {
    return "data/tanks-" + std::to_string(chunk) + ".js";
}

std::vector<std::string> TankDataFiles(const CPublishModel& model, std::size_t perChunk) {
    std::vector<std::string> files;
    // Each chunk is a script that pushes up to perChunk tank arrays onto self.zevoduTanks; 250
    // tanks at 100 per chunk give three files of 100, 100 and 50. perChunk must be above zero, or
    // start never moves on.
    for (std::size_t start = 0; start < model.m_tanks.size(); start += perChunk) {
        std::string data = "(self.zevoduTanks = self.zevoduTanks || []).push(\n";
        const std::size_t end = std::min(model.m_tanks.size(), start + perChunk);
        for (std::size_t i = start; i < end; ++i) {
            const CPublishTank& tank = model.m_tanks[i];
            const CPublishSite& site = model.m_sites[tank.m_nSite];
            // The fields go by position: customer, site, tank, description, last verdict, last
            // complete test, due date, site id, reason. The script must read them in this same
            // order.
            data += "[" + JsString(tank.m_strCustomer) + "," + JsString(site.m_strSite) + "," +
                    std::to_string(tank.m_nTank) + "," + JsString(tank.m_strDescription) + "," +
                    JsString(tank.m_due.m_strLastVerdict) + "," +
                    JsString(tank.m_due.m_strLastCompleteTest) + "," +
                    JsString(tank.m_due.m_strDueDate) + "," + JsString(site.m_strId) + "," +
                    JsString(tank.m_due.m_strReason) + "]" + (i + 1 < end ? ",\n" : "\n");
        }
        files.push_back(data + ");\n");
    }
    return files;
}

std::string IndexPage(const CPublishModel& model, const CPageContext& context) {
    // Each count picks its singular or plural word, so one site reads "1 site".
    std::string main = "<h1>Tanks tested</h1>\n<p>On " + HtmlText(context.m_strToday) +
                       " the archive holds " + std::to_string(model.m_sites.size()) +
                       (model.m_sites.size() == 1 ? " site" : " sites") + " with " +
                       std::to_string(model.m_tanks.size()) +
                       (model.m_tanks.size() == 1 ? " tank" : " tanks") + "; " +
                       std::to_string(context.m_nDue) + " of them " +
                       (context.m_nDue == 1 ? "is" : "are") +
                       " <a href=\"due.html\">due for a test</a> (a test every " +
                       std::to_string(context.m_nIntervalDays) + " days).";
    if (model.m_nRunsOfNoJob > 0) {
        main += " " + std::to_string(model.m_nRunsOfNoJob) +
                (model.m_nRunsOfNoJob == 1 ? " run" : " runs") +
                " recorded without a job belong to no site and are not listed.";
    }
    main += "</p>\n" + TankList(false, "Every tank with its last verdict and when it is due");
    // root is empty because the index sits at the top; data-view and data-today tell the script
    // which list to build and which day to measure the due dates from.
    return Page("Tanks tested", "", " data-view=\"index\" data-today=\"" +
                                        HtmlText(context.m_strToday) + "\"",
                main, ListScripts(context), context,
                "As of " + HtmlText(context.m_strToday) + ". ");
}

std::string DuePage(const CPublishModel&, const CPageContext& context) {
    // The text states the due rule only in words, with the interval from the context; the table
    // itself comes from the script and the data chunks.
    std::string main =
        "<h1>Tanks due for a test</h1>\n<p>A tank is due when its last complete test is " +
        std::to_string(context.m_nIntervalDays) +
        " days old or more, when its last verdict is not GOOD, or when it has no test at all. "
        "On " +
        HtmlText(context.m_strToday) + " " + std::to_string(context.m_nDue) +
        (context.m_nDue == 1 ? " tank is" : " tanks are") +
        " due, the most overdue first. The same list as a table: <a href=\"due.csv\" "
        "type=\"text/csv\">due.csv</a>.</p>\n" +
        TankList(true, "Tanks due, the most overdue first");
    return Page("Tanks due", "", " data-view=\"due\" data-today=\"" +
                                     HtmlText(context.m_strToday) + "\"",
                main, ListScripts(context), context,
                "As of " + HtmlText(context.m_strToday) + ". ");
}

std::string SitePage(const CPublishModel& model, const CPublishSite& site,
                     const CPageContext& context) {
    // SiteName and OrNone fill in for an empty site or customer, so the heading and facts are
    // never blank.
    std::string main = "<h1>" + SiteName(site.m_strSite) + "</h1>\n<dl class=\"facts\">\n" +
                       "<dt>Customer</dt><dd>" + OrNone(site.m_strCustomer) + "</dd>\n" +
                       "</dl>\n<div class=\"scroll\">\n<table>\n<caption>Tanks at this site"
                       "</caption>\n<thead><tr><th scope=\"col\">Tank</th>"
                       "<th scope=\"col\">Description</th><th scope=\"col\">Last verdict</th>"
                       "<th scope=\"col\">Last complete test</th><th scope=\"col\">Due</th>"
                       "<th scope=\"col\">Runs</th></tr></thead>\n<tbody>\n";
    // Tanks follow the site's list, which holds them by tank number; each links up out of sites/
    // into tanks/.
    for (const std::size_t index : site.m_tanks) {
        const CPublishTank& tank = model.m_tanks[index];
        main += "<tr><td><a href=\"../" + TankPagePath(tank) + "\">Tank " +
                std::to_string(tank.m_nTank) + "</a></td><td>" + HtmlText(tank.m_strDescription) +
                "</td><td>" + VerdictMark(tank.m_due.m_strLastVerdict) + "</td><td class=\"date\">" +
                OrNone(tank.m_due.m_strLastCompleteTest) + "</td><td class=\"date\">" +
                HtmlText(tank.m_due.m_strDueDate) + "</td><td class=\"number\">" +
                std::to_string(tank.m_runs.size()) + "</td></tr>\n";
    }
    main += "</tbody>\n</table>\n</div>\n";
    // Site pages carry no scripts, so they work without JavaScript.
    return Page("Site " + SiteName(site.m_strSite), "../", "", main, "", context, "");
}

std::string RatioChart(const CPublishModel& model, const CPublishTank& tank) {
    struct CPoint {
        double m_dTime;
        double m_dRatio;
        std::string m_strLabel;
    };
    std::vector<CPoint> band12;
    std::vector<CPoint> band25;
    // Only tests count here, and of those only runs that are not superseded and whose start has a
    // readable time.
    for (const std::size_t index : tank.m_runs) {
        const CPublishRun& run = model.m_runs[index];
        const double time = TimeOf(run.m_strStarted);
        if (run.m_kind != ERunKind::Test || run.m_bSuperseded || !std::isfinite(time)) {
            continue;
        }
        const std::string when = Started(run.m_strStarted);
        // A test with no finite ratio in one band still adds a point to the other band.
        if (std::isfinite(run.m_dMeanRatio12k)) {
            band12.push_back({time, run.m_dMeanRatio12k,
                              when + ", 12.5 kHz: " + PageNumber(run.m_dMeanRatio12k, 2)});
        }
        if (std::isfinite(run.m_dMeanRatio25k)) {
            band25.push_back({time, run.m_dMeanRatio25k,
                              when + ", 25 kHz: " + PageNumber(run.m_dMeanRatio25k, 2)});
        }
    }
    if (band12.empty() && band25.empty()) {
        return "<p>No test of this tank has a mean ratio to draw.</p>\n";
    }
    double firstTime = INFINITY, lastTime = -INFINITY, low = INFINITY, high = -INFINITY;
    for (const auto* series : {&band12, &band25}) {
        for (const CPoint& point : *series) {
            firstTime = std::min(firstTime, point.m_dTime);
            lastTime = std::max(lastTime, point.m_dTime);
            low = std::min(low, point.m_dRatio);
            high = std::max(high, point.m_dRatio);
        }
    }
    // The ratio 1 (test as loud as the reference) is always on the scale.
    low = std::min(low, 1.0);
    high = std::max(high, 1.0);
    // The 1e-9 floor keeps log10 finite when every ratio is 1; the scale then runs from 1 to 1
    // plus one tiny step, by way of the check below.
    const double step = TickStep(std::max(high - low, 1e-9), 5);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    if (high <= low) {
        high = low + step;
    }
    // When all tests start at the same moment, a day is added on each side so that x never divides
    // by zero.
    if (lastTime <= firstTime) {
        firstTime -= 1.0;
        lastTime += 1.0;
    }
    constexpr double kLeft = 56, kRight = 620, kTop = 16, kBottom = 250;
    // The plot fills x 56 to 620 and y 16 to 250 inside the 640×300 view; y is turned over, so a
    // higher ratio is drawn higher.
    const auto x = [&](double time) {
        return kLeft + (time - firstTime) / (lastTime - firstTime) * (kRight - kLeft);
    };
    const auto y = [&](double ratio) {
        return kBottom - (ratio - low) / (high - low) * (kBottom - kTop);
    };
    std::string svg =
        "<figure>\n<svg class=\"chart\" viewBox=\"0 0 640 300\" role=\"img\" "
        "aria-labelledby=\"chart-title chart-desc\">\n"
        "<title id=\"chart-title\">Mean test-to-reference ratios of tank " +
        std::to_string(tank.m_nTank) + " over time</title>\n<desc id=\"chart-desc\">" +
        std::to_string(std::max(band12.size(), band25.size())) + " tests from " +
        DateOfDay(static_cast<long>(std::floor(firstTime))) + " to " +
        DateOfDay(static_cast<long>(std::floor(lastTime))) +
        "; the 12.5 kHz ratio as a solid line, the 25 kHz ratio as a dashed line.</desc>\n";
    // The half-step slack keeps the top tick from being lost to rounding in the repeated
    // additions. Labels take 2 decimals below a step of 0.1, 1 below 1, and none from 1 up.
    for (double tick = low; tick <= high + step / 2; tick += step) {
        const double at = y(tick);
        svg += FormatC("<line class=\"grid\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>",
                       kLeft, at, kRight, at);
        svg += FormatC("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", kLeft - 6, at + 4) +
               PageNumber(tick, step < 1 ? (step < 0.1 ? 2 : 1) : 0) + "</text>\n";
    }
    svg += FormatC("<line class=\"axis\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n",
                   kLeft, kBottom, kRight, kBottom);
    const long firstDay = static_cast<long>(std::floor(firstTime));
    const long lastDay = static_cast<long>(std::floor(lastTime));
    svg += FormatC("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"start\">", kLeft, kBottom + 18) +
           DateOfDay(firstDay) + "</text>\n";
    // A single day is labelled once, at the left.
    if (lastDay != firstDay) {
        svg += FormatC("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", kRight, kBottom + 18) +
               DateOfDay(lastDay) + "</text>\n";
    }
    const auto series = [&](const std::vector<CPoint>& points, const char* line,
                            const char* dot) {
        std::string drawn;
        // A line needs two points; each point also gets a circle whose title shows its start and
        // ratio on hover.
        if (points.size() > 1) {
            drawn += std::string("<polyline class=\"") + line + "\" points=\"";
            for (const CPoint& point : points) {
                drawn += FormatC("%.1f,%.1f ", x(point.m_dTime), y(point.m_dRatio));
            }
            drawn += "\"/>\n";
        }
        for (const CPoint& point : points) {
            drawn += FormatC("<circle class=\"%s\" cx=\"%.1f\" cy=\"%.1f\" r=\"4\"><title>", dot,
                             x(point.m_dTime), y(point.m_dRatio)) +
                     HtmlText(point.m_strLabel) + "</title></circle>\n";
        }
        return drawn;
    };
    svg += series(band12, "band12", "dot12") + series(band25, "band25", "dot25");
    // The legend sits below the dates at y 282, with the styles that tell the two lines apart.
    svg += FormatC("<line class=\"band12\" x1=\"%.1f\" y1=\"282\" x2=\"%.1f\" y2=\"282\"/>",
                   kLeft, kLeft + 30) +
           FormatC("<text x=\"%.1f\" y=\"286\">12.5 kHz</text>", kLeft + 36) +
           FormatC("<line class=\"band25\" x1=\"%.1f\" y1=\"282\" x2=\"%.1f\" y2=\"282\"/>",
                   kLeft + 130, kLeft + 160) +
           FormatC("<text x=\"%.1f\" y=\"286\">25 kHz</text>\n", kLeft + 166);
    svg += "</svg>\n<figcaption>Mean test-to-reference ratio of each test, by the date it "
           "started.</figcaption>\n</figure>\n";
    return svg;
}

std::string TankPage(const CPublishModel& model, const CPublishTank& tank,
                     const CPageContext& context) {
    const CPublishSite& site = model.m_sites[tank.m_nSite];
    const std::string title = "Tank " + std::to_string(tank.m_nTank) + " at " +
                              SiteName(site.m_strSite);
    std::string main = "<h1>" + title + "</h1>\n<dl class=\"facts\">\n";
    main += "<dt>Site</dt><dd><a href=\"../" + SitePagePath(site) + "\">" +
            SiteName(site.m_strSite) + "</a></dd>\n";
    main += "<dt>Customer</dt><dd>" + OrNone(tank.m_strCustomer) + "</dd>\n";
    main += "<dt>Description</dt><dd>" + OrNone(tank.m_strDescription) + "</dd>\n";
    main += "<dt>Last verdict</dt><dd>" + VerdictMark(tank.m_due.m_strLastVerdict) + "</dd>\n";
    main += "<dt>Last complete test</dt><dd>" + OrNone(tank.m_due.m_strLastCompleteTest) +
            "</dd>\n";
    main += "<dt>Due</dt><dd>" + HtmlText(tank.m_due.m_strDueDate) + " (" +
            HtmlText(tank.m_due.m_strReason) + ")</dd>\n</dl>\n";
    main += "<h2>Mean ratios over time</h2>\n" + RatioChart(model, tank);
    main += "<h2>Every run</h2>\n<div class=\"scroll\">\n<table id=\"runs\">\n<caption>"
            "Every run of this tank, oldest first</caption>\n<thead><tr>"
            "<th scope=\"col\">Run</th><th scope=\"col\">Tester</th><th scope=\"col\">Kind</th>"
            "<th scope=\"col\">Start</th><th scope=\"col\">Status or verdict</th>"
            "<th scope=\"col\" class=\"number\">Mean ratio 12.5 kHz</th>"
            "<th scope=\"col\" class=\"number\">Mean ratio 25 kHz</th>"
            "<th scope=\"col\">Superseded</th><th scope=\"col\">Record</th></tr></thead>\n"
            "<tbody>\n";
    for (const std::size_t index : tank.m_runs) {
        const CPublishRun& run = model.m_runs[index];
        // Superseded runs stay listed, marked by a row class and by the Superseded column.
        main += run.m_bSuperseded ? "<tr class=\"superseded\">" : "<tr>";
        main += "<td class=\"id\">" + HtmlText(run.m_strRunId) + "</td><td>" +
                (run.m_strTester.empty() ? std::string("not recorded")
                                         : HtmlText(run.m_strTester)) +
                "</td><td>" + RunKindWord(run.m_kind) + "</td><td class=\"date\">" +
                HtmlText(Started(run.m_strStarted)) + "</td><td>" +
                VerdictMark(run.m_strStatus) + "</td><td class=\"number\">" +
                PageNumber(run.m_dMeanRatio12k, 2) + "</td><td class=\"number\">" +
                PageNumber(run.m_dMeanRatio25k, 2) + "</td><td>" +
                (run.m_bSuperseded ? "<span class=\"mark\">superseded</span>" : "no") + "</td><td>";
        // Only tests have records; for a test, context.m_recordShown decides, and with no function
        // set the row shows the run's no-record reason.
        if (run.m_kind != ERunKind::Test) {
            main += "none";
        } else {
            switch (context.m_recordShown ? context.m_recordShown(run) : ERecordShown::NoRecord) {
                case ERecordShown::Linked:
                    main += "<a href=\"../" + RecordPath(run) +
                            "\" type=\"application/pdf\">Record (PDF)</a>";
                    break;
                case ERecordShown::NotPublished:
                    main += "not published";
                    break;
                case ERecordShown::NoRecord:
                    main += "No record: " + HtmlText(run.m_strNoRecord);
                    break;
            }
        }
        main += "</td></tr>\n";
    }
    main += "</tbody>\n</table>\n</div>\n";
    return Page(title, "../", "", main, "", context, "");
}

}  // namespace zv

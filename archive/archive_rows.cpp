/*
 * Maps archive records to and from rows of the runs table and builds the SQL that reads and writes
 * them. RecordColumns fixes one column order: RowValues writes in it, UpsertStatement binds in it,
 * and RecordFromRow reads in it, so the three change together. A row read back starts with run_id,
 * follows RecordColumns, then the superseded flag as 0 or 1, and ends with either the two sample
 * texts (SelectRecords) or one mark (SelectListing). Samples travel as "%.17g" text that
 * SamplesFromText parses back.
 */
#include "archive/archive_rows.h"

#include "archive/text_fold.h"
#include "base/c_locale.h"

namespace zv {

// Later versions add theirs by their migration step, never here.
const std::vector<CColumn>& Version1Columns() {
    // Built once, on first call, and kept for the program's life. The order is ended, the job
    // texts in kJobColumns order, then the rest; the schema step creates columns in this order.
    static const std::vector<CColumn> columns = [] {
        std::vector<CColumn> list = {{"ended", EColumn::Text}};
        for (const CJobColumn& job : kJobColumns) {
            list.push_back({job.m_name, EColumn::Text});
        }
        const CColumn rest[] = {
            {"site", EColumn::Text},
            {"customer_folded", EColumn::Text},
            {"site_folded", EColumn::Text},
            {"description", EColumn::Text},
            {"begin_bottle_pressure", EColumn::Real},
            {"end_bottle_pressure", EColumn::Real},
            {"begin_tank_pressure", EColumn::Real},
            {"end_tank_pressure", EColumn::Real},
            {"status", EColumn::Text},
            {"sample_count", EColumn::Int},
            {"threshold_low", EColumn::Real},
            {"threshold_high", EColumn::Real},
            {"threshold_var", EColumn::Real},
            {"threshold_max", EColumn::Int},
            {"threshold_leak", EColumn::Real},
            {"reference_points", EColumn::Int},
            {"test_points", EColumn::Int},
            {"band_first_12k", EColumn::Int},
            {"band_width_12k", EColumn::Int},
            {"band_first_25k", EColumn::Int},
            {"band_width_25k", EColumn::Int},
            {"mean_ratio_12k", EColumn::Real},
            {"mean_ratio_25k", EColumn::Real},
            {"board_kind", EColumn::Text},
            {"board_device", EColumn::Text},
            {"program_version", EColumn::Text},
        };
        list.insert(list.end(), std::begin(rest), std::end(rest));
        return list;
    }();
    return columns;
}

// Key columns first, then version 1's, the identity columns and the fold columns: the order in
// which the schema steps add them, and the order RowValues must produce.
const std::vector<CColumn>& RecordColumns() {
    static const std::vector<CColumn> columns = [] {
        std::vector<CColumn> list = {{"user_file", EColumn::Text},
                                     {"tank", EColumn::Int},
                                     {"kind", EColumn::Text},
                                     {"started", EColumn::Text}};
        list.insert(list.end(), Version1Columns().begin(), Version1Columns().end());
        list.insert(list.end(), std::begin(kIdentityColumns), std::end(kIdentityColumns));
        list.insert(list.end(), std::begin(kFoldColumns), std::end(kFoldColumns));
        return list;
    }();
    return columns;
}

bool IsIdentityColumn(const CColumn& column) {
    for (const CColumn& identity : kIdentityColumns) {
        // Compares the names' characters, not the pointers, since the same name may sit in two
        // different literals.
        if (std::string(identity.m_name) == column.m_name) {
            return true;
        }
    }
    return false;
}

// What a record is read from: the run's columns, whether it is superseded, then its samples,
// kept apart so that a search scans small rows.
namespace {

// The run id comes first, so the flag lands at 1 + RecordColumns().size(), just before the samples
// or the mark.
std::string SelectRunColumns() {
    std::string names = "SELECT runs.run_id";
    for (const CColumn& column : RecordColumns()) {
        names += std::string(", runs.") + column.m_name;
    }
    // As a number on both backends (PostgreSQL answers a truth value as "t" or "f").
    return names + ", CASE WHEN " + kSuperseded + " THEN 1 ELSE 0 END";
}

}  // namespace

std::string SelectRecords() {
    // A LEFT JOIN, so a run with no run_samples row is still listed.
    return SelectRunColumns() +
           ", samples.samples, samples.reference_samples FROM runs LEFT JOIN run_samples samples "
           "ON samples.run_id = runs.id";
}

// The mark is made where the samples are, so that they are neither sent nor parsed: the server's
// md5, the SQLite link's own function (SamplesMark of the texts).
std::string SelectListing(ESqlDialect dialect) {
    // chr(31) keeps the two texts apart: samples "1 2\n" with no reference hashes differently from
    // no samples with reference "1 2\n", though both concatenate to the same text.
    const char* mark = dialect == ESqlDialect::Sqlite
                           ? "zv_samples_mark(samples.samples, samples.reference_samples)"
                           : "md5(samples.samples || chr(31) || samples.reference_samples)";
    // In the order the runs were first kept, which is the order of both tables: read in the
    // order they started, every row and its samples are fetched at random, three times slower.
    return SelectRunColumns() + ", " + mark +
           " FROM runs LEFT JOIN run_samples samples ON samples.run_id = runs.id ORDER BY runs.id";
}

std::string SqlType(EColumn type, ESqlDialect dialect) {
    // Int is INTEGER on both backends and only Real differs; Text, and any value not listed, comes
    // out as TEXT.
    switch (type) {
        case EColumn::Int:
            return "INTEGER";
        case EColumn::Real:
            return dialect == ESqlDialect::Sqlite ? "REAL" : "DOUBLE PRECISION";
        case EColumn::Text:
            break;
    }
    return "TEXT";
}

// Samples as text, exactly: "%.17g" gives back the very double.
std::string SamplesText(const CSampleList& samples) {
    std::string text;
    // Only a size guess; the string still grows if the text is longer.
    text.reserve(samples.size() * 40);
    for (const CSample& sample : samples) {
        text += FormatC("%.17g %.17g\n", sample.m_dBand12k, sample.m_dBand25k);
    }
    return text;
}

CSampleList SamplesFromText(const std::string& text) {
    CSampleList samples;
    const char* at = text.c_str();
    const char* const end = at + text.size();
    // Reads pairs until a number fails to parse. Empty text gives no samples, and "1 2\n3" gives
    // one sample, because the lone 3 has no partner.
    while (at < end) {
        char* next = nullptr;
        const double band12 = StrToDC(at, &next);
        if (next == at) {
            break;
        }
        at = next;
        const double band25 = StrToDC(at, &next);
        if (next == at) {
            break;
        }
        at = next;
        samples.push_back({band12, band25});
        // Skipping the separators lets the loop end on at == end after a trailing newline instead
        // of on a failed parse.
        while (at < end && (*at == '\n' || *at == ' ')) {
            ++at;
        }
    }
    return samples;
}

namespace {

CSqlValue TextOrNull(const std::string& text) {
    // An empty tester or replaces goes as NULL, which the upsert's COALESCE turns into keeping
    // what the row already holds.
    return text.empty() ? CSqlValue::Null() : CSqlValue::Text(text);
}

}  // namespace

// The run id, then the values of RecordColumns; its texts already decoded (ArchiveTexts).
std::vector<CSqlValue> RowValues(const CArchiveRecord& record) {
    // The run id, then the four key columns, in RecordColumns' order.
    std::vector<CSqlValue> values = {
        CSqlValue::Text(record.m_strRunId), CSqlValue::Text(record.m_job.m_strUserFile),
        CSqlValue::Int(record.m_nTank), CSqlValue::Text(RunKindWord(record.m_kind)),
        CSqlValue::Text(record.m_strStarted)};
    values.push_back(CSqlValue::Text(record.m_strEnded));
    for (const CJobColumn& job : kJobColumns) {
        values.push_back(CSqlValue::Text(record.m_job.*job.m_field));
    }
    const std::string site = SiteLine(record.m_job);
    // With no bands, all four band columns are NULL; RecordFromRow looks only at the first of them
    // to decide.
    const auto optionalInt = [&record](int CArchiveBands::*field) {
        return record.m_bands ? CSqlValue::Int((*record.m_bands).*field) : CSqlValue::Null();
    };
    const CJudgementThresholds& t = record.m_thresholds;
    // From "site" on, the order of Version1Columns' rest list, then kIdentityColumns, then
    // kFoldColumns. The site line is computed once and used for site, its folded form and its key.
    const CSqlValue rest[] = {
        CSqlValue::Text(site),
        CSqlValue::Text(FoldCase(record.m_job.m_strCustName)),
        CSqlValue::Text(FoldCase(site)),
        CSqlValue::Text(record.m_strDescription),
        CSqlValue::Real(record.m_dBeginBottlePressure),
        CSqlValue::Real(record.m_dEndBottlePressure),
        CSqlValue::Real(record.m_dBeginTankPressure),
        CSqlValue::Real(record.m_dEndTankPressure),
        CSqlValue::Text(record.m_strStatus),
        CSqlValue::Int(static_cast<long long>(record.m_samples.size())),
        CSqlValue::Real(t.m_dLow),
        CSqlValue::Real(t.m_dHigh),
        CSqlValue::Real(t.m_dVar),
        CSqlValue::Int(t.m_nMax),
        CSqlValue::Real(t.m_dLeak),
        CSqlValue::Int(t.m_nReferencePoints),
        CSqlValue::Int(t.m_nPoints),
        optionalInt(&CArchiveBands::m_nFirst12k),
        optionalInt(&CArchiveBands::m_nWidth12k),
        optionalInt(&CArchiveBands::m_nFirst25k),
        optionalInt(&CArchiveBands::m_nWidth25k),
        CSqlValue::Real(record.m_dMeanRatio12k),
        CSqlValue::Real(record.m_dMeanRatio25k),
        CSqlValue::Text(record.m_strBoardKind),
        CSqlValue::Text(record.m_strBoardDevice),
        CSqlValue::Text(record.m_strVersion),
        TextOrNull(record.m_strTester),
        TextOrNull(record.m_strReplaces),
        CSqlValue::Text(FoldCase(record.m_strDescription)),
        CSqlValue::Text(SiteKey(site)),
    };
    values.insert(values.end(), std::begin(rest), std::end(rest));
    return values;
}

CArchiveRecord RecordFromRow(const CSqlRow& row, ERowSamples samples) {
    CArchiveRecord record;
    std::size_t at = 0;
    // Each call takes the next value. row.at throws if the row is shorter than the columns expect.
    auto next = [&row, &at]() -> const CSqlValue& { return row.at(at++); };
    record.m_strRunId = next().AsText();
    record.m_job.m_strUserFile = next().AsText();
    record.m_nTank = static_cast<int>(next().AsInt());
    // A kind word RunKindFromWord does not know is read as a reference run.
    record.m_kind = RunKindFromWord(next().AsText()).value_or(ERunKind::Reference);
    record.m_strStarted = next().AsText();
    record.m_strEnded = next().AsText();
    for (const CJobColumn& job : kJobColumns) {
        record.m_job.*job.m_field = next().AsText();
    }
    // Site, customer_folded and site_folded are skipped here because writing the record again
    // rebuilds them from the job fields.
    at += 3;  // the site line and the folded texts are made from the fields
    record.m_strDescription = next().AsText();
    record.m_dBeginBottlePressure = next().AsReal();
    record.m_dEndBottlePressure = next().AsReal();
    record.m_dBeginTankPressure = next().AsReal();
    record.m_dEndTankPressure = next().AsReal();
    record.m_strStatus = next().AsText();
    ++at;  // the sample count is the samples'
    CJudgementThresholds& t = record.m_thresholds;
    t.m_dLow = next().AsReal();
    t.m_dHigh = next().AsReal();
    t.m_dVar = next().AsReal();
    t.m_nMax = static_cast<int>(next().AsInt());
    t.m_dLeak = next().AsReal();
    t.m_nReferencePoints = static_cast<int>(next().AsInt());
    t.m_nPoints = static_cast<int>(next().AsInt());
    // The four band values are read by offset, without next(), so that at moves by exactly 4 below
    // whether or not they were NULL.
    if (!row.at(at).IsNull()) {
        CArchiveBands bands;
        bands.m_nFirst12k = static_cast<int>(row.at(at).AsInt());
        bands.m_nWidth12k = static_cast<int>(row.at(at + 1).AsInt());
        bands.m_nFirst25k = static_cast<int>(row.at(at + 2).AsInt());
        bands.m_nWidth25k = static_cast<int>(row.at(at + 3).AsInt());
        record.m_bands = bands;
    }
    at += 4;
    record.m_dMeanRatio12k = next().AsReal();
    record.m_dMeanRatio25k = next().AsReal();
    record.m_strBoardKind = next().AsText();
    record.m_strBoardDevice = next().AsText();
    record.m_strVersion = next().AsText();
    record.m_strTester = next().AsText();
    record.m_strReplaces = next().AsText();
    at += 2;  // the folded description and the site's key are made from the fields
    // The CASE in SelectRunColumns gives 1 or 0 on both backends.
    record.m_bSuperseded = next().AsInt() != 0;
    // With Mark, the last value (the mark) is left unread, for the caller.
    if (samples == ERowSamples::Samples) {
        record.m_samples = SamplesFromText(next().AsText());
        record.m_reference = SamplesFromText(next().AsText());
    }
    return record;
}

// A run kept again (a later save, an import, Save As, a moved job) updates its record, which
// then names the job's latest file.
std::string UpsertStatement() {
    // An INSERT that, on a clashing run_id, overwrites every column except run_id itself. The
    // identity columns use COALESCE: a stored tester "A" and a resend with tester NULL keep "A",
    // while a resend with "B" stores "B". RETURNING id gives the row's id whether it was inserted
    // or updated.
    std::string names = "run_id";
    std::string marks = "?";
    std::string updates;
    for (const CColumn& column : RecordColumns()) {
        const std::string name = column.m_name;
        names += ", " + name;
        marks += ", ?";
        // A comma before every assignment except the first.
        updates += updates.empty() ? "" : ", ";
        updates += IsIdentityColumn(column)
                       ? name + " = COALESCE(excluded." + name + ", runs." + name + ")"
                       : name + " = excluded." + name;
    }
    return "INSERT INTO runs (" + names + ") VALUES (" + marks +
           ") ON CONFLICT (run_id) DO UPDATE SET " + updates + " RETURNING id";
}

}  // namespace zv

// The runs table's columns and how an archive record maps to a row of them, shared by the
// schema's steps and the archives over SQL.
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/sql_link.h"

namespace zv {

enum class EColumn { Text, Int, Real };

struct CColumn {
    const char* m_name;
    EColumn m_type;
};

// The job's texts, in the order of their columns.
struct CJobColumn {
    const char* m_name;
    std::string CJobData::*m_field;
};
inline constexpr CJobColumn kJobColumns[] = {
    {"job_assignment", &CJobData::m_strJobAssignment},
    {"customer", &CJobData::m_strCustName},
    {"customer_address", &CJobData::m_strCustAddress},
    {"customer_city", &CJobData::m_strCustCity},
    {"customer_state", &CJobData::m_strCustState},
    {"customer_zip", &CJobData::m_strCustZip},
    {"customer_phone", &CJobData::m_strCustPhone},
    {"contractor", &CJobData::m_strContName},
    {"contractor_address", &CJobData::m_strContAddress},
    {"contractor_city", &CJobData::m_strContCity},
    {"contractor_state", &CJobData::m_strContState},
    {"contractor_zip", &CJobData::m_strContZip},
    {"contractor_phone", &CJobData::m_strContPhone},
    {"operator", &CJobData::m_strOperator},
    {"certificate", &CJobData::m_strCertification},
    {"certificate_expiration", &CJobData::m_strExpiration},
    {"site_address", &CJobData::m_strSiteAddress},
    {"site_city", &CJobData::m_strSiteCity},
    {"site_state", &CJobData::m_strSiteState},
    {"site_zip", &CJobData::m_strSiteZip},
};

// The columns of a run that the first version made after its key (user_file, tank, kind,
// started). Later versions add theirs by their migration step, never here.
const std::vector<CColumn>& Version1Columns();

// The columns the second version added: who took the run and which run it replaced. NULL when
// not known, so that a record sent again without them keeps what was kept.
inline const CColumn kIdentityColumns[] = {{"tester", EColumn::Text}, {"replaces", EColumn::Text}};

// The columns the third version added, made by this program from the texts: the folded
// description and the site's key a tank's history matches.
inline const CColumn kFoldColumns[] = {{"description_folded", EColumn::Text}, {"site_key", EColumn::Text}};

// Every column of a record after its run id, in binding order.
const std::vector<CColumn>& RecordColumns();
bool IsIdentityColumn(const CColumn& column);

// A run is superseded once a later run names it as the one it replaced: asked when read, so
// that runs reaching a server in any order, from any tester, mark each other.
inline constexpr const char* kSuperseded =
    "EXISTS (SELECT 1 FROM runs later WHERE later.replaces = runs.run_id)";

// What a record is read from: the run's columns, whether it is superseded, then its samples.
std::string SelectRecords();
// The same with a mark of the samples in their place (CArchiveListing), in the order the runs
// were first kept.
std::string SelectListing(ESqlDialect dialect);
std::string SqlType(EColumn type, ESqlDialect dialect);
// Samples as text, exactly, and back.
std::string SamplesText(const CSampleList& samples);
CSampleList SamplesFromText(const std::string& text);
// The run id, then the values of RecordColumns; the record's texts already decoded.
std::vector<CSqlValue> RowValues(const CArchiveRecord& record);
// What ends the row: the samples (SelectRecords) or their mark (SelectListing), which is left
// to the caller.
enum class ERowSamples { Samples, Mark };
CArchiveRecord RecordFromRow(const CSqlRow& row, ERowSamples samples = ERowSamples::Samples);
// Keeps a record by its run id, updating the one kept before; returns the row's id.
std::string UpsertStatement();

}  // namespace zv

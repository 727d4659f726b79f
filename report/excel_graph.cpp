#include "excel_graph.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "report/cell_address.h"
#include "report/record_sheet.h"
#include "report/sheet_application.h"

// The template is compiled into this static library; registering it here makes sure the
// linker keeps it and it is found by every program that makes a report.
static void InitReportResources() {
    Q_INIT_RESOURCE(report);
}

namespace zv {
namespace {

QString TemplateResource(int id) {
    static const bool registered = (InitReportResources(), true);
    (void)registered;
    return QString(":/EXCEL/%1").arg(id);
}

void SetBarPos(const std::function<void(int)>& setBarPos, int position) {
    if (setBarPos) {
        setBarPos(position);
    }
}

}  // namespace

CExcelGraph::CExcelGraph(CReportContents contents, CPrintPreviewer* previewer,
                         std::function<void(const std::string&)> reportError)
    : m_contents(std::move(contents)),
      m_previewer(previewer),
      m_reportError(std::move(reportError)) {}

bool CExcelGraph::GetExcelVersion(std::string& version) {
    if (!QFile::exists(TemplateResource(kTemplateId))) {
        return false;
    }
    version = CSheetApplication::Version();
    return true;
}

std::string CExcelGraph::WriteTemplateFile(int id) {
    QFile resource(TemplateResource(id));
    if (!resource.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray content = resource.readAll();
    QTemporaryFile file(QDir::tempPath() + "/ullXXXXXX.tmp");
    file.setAutoRemove(false);
    if (!file.open()) {
        return {};
    }
    const std::string path = QFile::encodeName(file.fileName()).toStdString();
    if (file.write(content) != content.size() || !file.flush()) {
        file.close();
        std::remove(path.c_str());
        return {};
    }
    file.close();
    return path;
}

void CExcelGraph::WriteSeries(CSheetWorksheet& sheet, int row, int col,
                              const CDataPointList& series) {
    // Numbers go straight into their cells, as SetFormulaR1C1 would store them, without
    // naming each of a hundred thousand cells by its address.
    // Straight into the cells, as SetFormulaR1C1 stores numbers, without naming each of a
    // hundred thousand cells by its address.
    for (const CDataPoint& point : series) {
        CCell& x = sheet.Sheet().At({row, col});
        x.m_strFormula.clear();
        x.m_value = point.m_dX;
        CCell& y = sheet.Sheet().At({row, col + 1});
        y.m_strFormula.clear();
        if (std::isfinite(point.m_dY)) {
            y.m_value = point.m_dY;
        } else {
            y.m_value = std::monostate{};
        }
        ++row;
    }
    // The row after the data is emptied so that the chart macro's search for the last row ends
    // there.
    const std::string x = FormatCellAddress({row, col});
    const std::string y = FormatCellAddress({row, col + 1});
    sheet.Range(x, x).SetFormulaR1C1(std::string());
    sheet.Range(y, y).SetFormulaR1C1(std::string());
}

bool CExcelGraph::Generate(const std::function<void(int)>& setBarPos) {
    SetBarPos(setBarPos, 0);
    const std::string path = WriteTemplateFile(kTemplateId);
    if (path.empty()) {
        // Without a template there is no report to make; a template that cannot be written out
        // is a failure the operator must hear of.
        if (QFile::exists(TemplateResource(kTemplateId)) && m_reportError) {
            m_reportError(FormatString(kIdsNoTemporaryFile, QDir::tempPath().toStdString()));
        }
        return false;
    }
    SetBarPos(setBarPos, 20);
    CSheetApplication app(m_previewer);
    std::string failure;
    try {
        SetBarPos(setBarPos, 40);
        app.Open(path);
        SetBarPos(setBarPos, 60);
        CSheetWorksheet data = app.Worksheet("Plot Data");
        for (std::size_t i = 0; i < kReportCellNames.size(); ++i) {
            data.Range(kReportCellNames[i], kReportCellNames[i])
                .SetFormulaR1C1(m_contents.m_texts[i]);
        }
        SetBarPos(setBarPos, 70);
        // The macro reads the active sheet and leaves "Plot" active: activate the data each time.
        data.Activate();
        WriteSeries(data, 6, 8, m_contents.m_list25k);
        app.Run("RefreshChart", {std::string("Chart 2"), 6, 8});
        data.Activate();
        WriteSeries(data, 6, 5, m_contents.m_list12k);
        app.Run("RefreshChart", {std::string("Chart 1"), 6, 5});
        if (m_contents.m_record) {
            AddRecordSheet(*app.ActiveWorkbook(), *m_contents.m_record);
        }
        if (!m_contents.m_strReportNumber.empty()) {
            // Every sheet, so that the pages number through when the whole workbook is printed.
            const std::string footer =
                "&C&8" +
                FooterLiteral(FormatString(kIdsReportNumber, m_contents.m_strReportNumber)) +
                "     " + LoadString(kIdsReportPageOfPages);
            for (const auto& sheet : app.ActiveWorkbook()->Sheets()) {
                sheet->m_page.m_strFooter = footer;
            }
        }
        SetBarPos(setBarPos, 80);
        CSheetWorksheet plot = app.Worksheet("Plot");
        plot.Activate();
        plot.Range("A1", "A1").Activate();
        SetBarPos(setBarPos, 90);
        app.SetVisible(true);
        SetBarPos(setBarPos, 100);
        app.PrintPreviewLast();
        app.SetVisible(false);
        // The filled workbook is not written back: its file is the temporary copy of the
        // template, removed below.
    } catch (const CException& error) {
        failure = error.ErrorText();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    app.Quit();
    if (std::remove(path.c_str()) != 0 && failure.empty()) {
        failure = CFileException(errno, path).ErrorText();
    }
    if (!failure.empty()) {
        if (m_reportError) {
            m_reportError(failure);
        }
        return false;
    }
    return true;
}

}  // namespace zv

/*
 * Forwards an exception's ErrorText to the abstract ReportError.
 */
#include "error_reporter.h"

#include "base/framework_exceptions.h"

namespace zv {

void CErrorReporter::ReportException(const CException& error) {
    ReportError(error.ErrorText());
}

}  // namespace zv

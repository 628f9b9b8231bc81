#pragma once

// The summary files of a run over model files: the CSV table (--csv) and
// the workbook (--xlsx), both fed from the one row of cells each processed
// file gives (engine/summary_table.h), so they always hold the same rows.

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/csv_summary.h"
#include "table/xlsx_table_writer.h"

namespace wurlo {
class Form1;
}

namespace wurlo::cli {

class RunSummary {
public:
    RunSummary(const CliArgs& args, std::vector<std::string> names);

    // Opens every file asked for; false with the reasons in problems().
    [[nodiscard]] bool begin();
    void add(const Form1& form, bool read);
    // Puts every file in its place; false with the reasons in problems().
    [[nodiscard]] bool finish();

    // English, one per failed file, each naming its target
    // ("cannot write \"t.xlsx\": no such folder").
    [[nodiscard]] const std::vector<std::string>& problems() const { return m_problems; }
    // The CSV table goes to stdout, which then carries nothing else.
    [[nodiscard]] bool toStdout() const { return m_csv && m_csv->toStdout(); }

private:
    void xlsxFailed(const Error& error);

    std::vector<std::string> m_names;
    std::optional<CsvSummary> m_csv;
    std::optional<std::string> m_xlsxTarget;
    XlsxTableWriter m_xlsx;
    bool m_xlsxFailed = false;
    std::vector<std::string> m_problems;
};

}  // namespace wurlo::cli

#pragma once

// What the typed mode of the command line prints: the text form and the
// JSON line of one model file, the summary table, and the survey.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "report/csv_table.h"
#include "typed/typed_model.h"

namespace wurlo::typed {

// One model file as read, or why it could not be read.
struct TypedFileResult {
    std::string file;  // as given or found
    bool read = false;
    std::string readError;  // English, when !read
    TypedModel model;
};

// The parameters to print: every user parameter when `names` is empty, else
// the named ones in the given order (nullptr for a name the model lacks).
// Names compare without regard to ASCII case.
[[nodiscard]] std::vector<std::pair<std::string, const TypedParameter*>> selectParameters(
    const TypedModel& model, const std::vector<std::string>& names);

// The mass properties as `--typed --json` gives them: {"volume",
// "surfaceArea", "density", "mass", "centreOfGravity": [x, y, z],
// "defaultDensity"}, numbers as the shortest decimal, null where unknown;
// null without mass properties.
[[nodiscard]] std::string massJson(const TypedModel& m);

// Lines ending in '\n'.
[[nodiscard]] std::string typedText(const TypedFileResult& r, const std::vector<std::string>& names);

// {"file","modelType","release","complete","problem","parameters":[{"name","type","value"[,"raw"]}
// or {"name","absent":true}],"components":[{"name","kind"}][,"componentsNotInSolid":[{"name","kind"}]],
// "componentsComplete","thumbnail":{"width","height","bytes"}|null,"mass":{"volume","surfaceArea",
// "density","mass","centreOfGravity":[x,y,z],"defaultDensity"}|null,"material":name|null,"units":name|null}
// and '\n'; the components not in the solid only where there are any. Numbers are in the file's own
// units; a value the file holds in a form not decoded is null.
[[nodiscard]] std::string typedJsonLine(const TypedFileResult& r, const std::vector<std::string>& names);

// The summary table: "Datei", the names, "Bauteile" (number of components,
// empty for parts); without names the union of the files' names in order
// of first appearance. RFC 4180 quoting, CRLF, UTF-8 with byte order mark.
[[nodiscard]] std::string typedCsv(const std::vector<TypedFileResult>& results,
                                   const std::vector<std::string>& names,
                                   CsvCells cells = CsvCells::Neutralised);

// Figures per release number over many files.
struct SurveyRow {
    int filesRead = 0;
    int filesFailed = 0;
    int incompleteTables = 0;
    std::map<std::string, int> parametersByType;  // type name -> count
    int undecoded = 0;
    int assemblies = 0;
    int assembliesWithComponents = 0;
};

class Survey {
public:
    void add(const TypedFileResult& r);
    [[nodiscard]] const std::map<int, SurveyRow>& rows() const { return m_rows; }
    // One line per release and a total, as a plain table.
    [[nodiscard]] std::string text() const;

private:
    std::map<int, SurveyRow> m_rows;
};

}  // namespace wurlo::typed

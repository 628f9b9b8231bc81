// The rules parser on arbitrary bytes, and the rules it accepts run against
// a small model: a rules file of any content must give rules or an error
// that names a line of the text, and the rules must check, fill the
// findings table and write JUnit XML without a fault.
//
// Input: the rules file's bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/findings_table.h"
#include "rules/junit_report.h"
#include "rules/rule_check.h"
#include "rules/rules_parser.h"

namespace {

wurlo::rules::CheckedModel sampleModel() {
    wurlo::rules::CheckedModel m;
    m.path = "/vault/normteile/welle.prt.3";
    m.release = 1836;
    using wurlo::rules::checkedParameter;
    m.parameters = {checkedParameter("BENENNUNG", "string", "Antriebswelle"),
                    checkedParameter("GEWICHT", "string", "18,4"),
                    checkedParameter("LAENGE", "real", "50.8", 50.8),
                    checkedParameter("NR", "string", std::string(2000, 'a'))};
    m.components = {"WELLE", "LAGER<GENERIC>"};
    m.billProblems = std::vector<std::string>{"LAGER: not found"};
    wurlo::rules::ModelFacts facts;
    facts.mass = 2.0;
    facts.material = "STEEL";
    m.facts = facts;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    const wurlo::Result<wurlo::rules::RuleSet> rules = wurlo::rules::parseRules(text, "fuzz.rules");
    if (!rules) {
        const std::string& message = rules.error().message();
        if (message.rfind("fuzz.rules:", 0) != 0) std::abort();
        const int line = std::atoi(message.c_str() + 11);
        if (line < 1 || line > lines) std::abort();
        return 0;
    }
    for (const wurlo::rules::Rule& r : rules->rules)
        if (r.line < 1 || r.line > lines || r.selector >= rules->selectors.size()) std::abort();
    wurlo::rules::CheckReport report;
    const wurlo::rules::CheckedModel model = sampleModel();
    report.files = {model.path};
    wurlo::rules::checkModel(*rules, model, report.findings);
    if (report.findings.size() > rules->rules.size()) std::abort();
    const std::string xml = wurlo::rules::junitXml(report, "fuzz.rules");
    for (char c : xml)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();
    (void)wurlo::rules::findingsTable(report);
    (void)wurlo::rules::findingsJsonLines(report);
    return 0;
}

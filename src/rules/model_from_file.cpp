#include "rules/model_from_file.h"

#include <atomic>
#include <new>

#include "base/spread_work.h"
#include "base/threads.h"
#include "bom/bill_of_materials.h"
#include "rules/rule_check.h"
#include "rules/typed_facts.h"

namespace wurlo::rules {
namespace {

std::vector<std::string> billProblemsOf(const std::string& path,
                                        const std::vector<std::string>& searchFolders) {
    bom::BomOptions options;
    options.searchFolders = searchFolders;
    options.flat = true;
    // The files are checked on several threads already.
    options.jobs = 1;
    const bom::BillOfMaterials bill = bom::buildBillOfMaterials(path, options);
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < bill.rowCount(); ++i) {
        const bom::BomRow row = bill.row(i);
        if (row.problem == bom::RowProblem::None || row.problem == bom::RowProblem::Depth) continue;
        problems.push_back(row.name + ": " + bom::rowProblemName(row.problem));
    }
    if (bill.cut) problems.push_back("the bill is too large to walk whole");
    return problems;
}

}  // namespace

CheckedModel checkedModelOf(const std::string& path, const typed::TypedModel& model) {
    CheckedModel m;
    m.path = path;
    m.assembly = model.modelType.empty() ? path.find(".asm") != std::string::npos : model.isAssembly();
    m.release = model.release;
    m.tableFound = model.tableFound;
    m.parameters.reserve(model.parameters.size());
    for (const typed::TypedParameter& p : model.parameters) {
        CheckedParameter c = checkedParameter(p.name, typed::paramTypeName(p.type), typed::displayValue(p));
        if (p.type == typed::ParamType::Real) c.number = p.real;
        if (p.type == typed::ParamType::Integer) c.number = static_cast<double>(p.integer);
        m.parameters.push_back(std::move(c));
    }
    for (const typed::Component& c : model.components) m.components.push_back(c.name);
    m.facts = factsOfModel(model);
    return m;
}

CheckedModel readCheckedModel(const std::string& path, const RuleSet& rules,
                              const std::vector<std::string>& searchFolders) {
    // The bill's reader: bounded memory for any file size, and its words
    // for a file it cannot read.
    const Result<typed::TypedModel> model = bom::readModelFromDisk(path);
    if (!model) {
        CheckedModel m;
        m.path = path;
        m.assembly = path.find(".asm") != std::string::npos;
        m.unreadable = "cannot read \"" + path + "\": " + model.error().message();
        return m;
    }
    CheckedModel m = checkedModelOf(path, *model);
    if (rules.needsBill())
        m.billProblems = m.assembly ? billProblemsOf(path, searchFolders) : std::vector<std::string>{};
    return m;
}

CheckReport checkFiles(const RuleSet& rules, const std::vector<std::string>& files,
                       const FileCheckOptions& options) {
    std::vector<std::vector<Finding>> perFile(files.size());
    std::vector<char> checked(files.size(), 0);
    std::atomic<bool> stopped{false};
    const auto threads = static_cast<std::size_t>(resolveJobs(options.jobs));
    spreadWork(files.size(), threads, [&](std::size_t i) {
        if (stopped || (options.stopRequested && options.stopRequested())) {
            stopped = true;
            return;
        }
        checkModel(rules, readCheckedModel(files[i], rules, options.searchFolders), perFile[i]);
        checked[i] = 1;
    });
    CheckReport report;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!checked[i]) continue;
        report.files.push_back(files[i]);
        ++report.fileCount;
        for (Finding& f : perFile[i]) report.findings.push_back(std::move(f));
    }
    return report;
}

}  // namespace wurlo::rules

#pragma once

// A folder of model files for bill-of-materials tests: each file is written
// empty and its model is kept here, so a test states a tree in a few lines
// and the reader hands out those models (counting how often each file is
// read). Files that are not regular files fail as the disk reader says.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bom/bill_of_materials.h"
#include "tests/support/temp_dir.h"

namespace wurlo::bom::test {

using Parameters = std::vector<std::pair<std::string, std::string>>;  // string parameters

class ModelTree {
public:
    // The file `name` (below the tree's folder; may contain a sub-folder).
    void part(const std::string& name, Parameters params = {}) { add(name, "PART", {}, std::move(params)); }
    // Components as stored: "NAME" parts, "NAME/asm" assemblies.
    void assembly(const std::string& name, const std::vector<std::string>& components,
                  Parameters params = {}) {
        add(name, "ASSEMBLY", components, std::move(params));
    }

    [[nodiscard]] std::string file(const std::string& name) const { return m_dir.file(name); }
    [[nodiscard]] const std::filesystem::path& folder() const { return m_dir.path(); }

    [[nodiscard]] ModelReader reader() {
        return [state = m_state](const std::string& file) -> Result<typed::TypedModel> {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) return readModelFromDisk(file);
            const std::string name = std::filesystem::path(file).filename().string();
            std::lock_guard lock(state->mutex);
            ++state->reads[name];
            const auto hit = state->models.find(name);
            if (hit == state->models.end()) return Error(ErrorKind::Damaged, "no model given to the test");
            return hit->second;
        };
    }

    [[nodiscard]] std::map<std::string, int> reads() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->reads;
    }

    [[nodiscard]] BillOfMaterials bill(const std::string& top, BomOptions options = {}) {
        options.reader = reader();
        return buildBillOfMaterials(file(top), options);
    }

private:
    void add(const std::string& name, const char* type, const std::vector<std::string>& components,
             Parameters params) {
        const std::filesystem::path path = m_dir.path() / name;
        std::filesystem::create_directories(path.parent_path());
        wurlo::test::writeBytes(path, "");
        typed::TypedModel m;
        m.modelType = type;
        m.tableFound = true;
        m.complete = true;
        for (const std::string& c : components) {
            const std::size_t slash = c.find('/');
            m.components.push_back({c.substr(0, slash), slash == std::string::npos
                                                            ? typed::ComponentKind::Part
                                                            : typed::ComponentKind::Assembly});
        }
        for (auto& [n, v] : params) {
            typed::TypedParameter p;
            p.name = n;
            p.type = typed::ParamType::String;
            p.decoded = true;
            p.text = v;
            m.parameters.push_back(std::move(p));
        }
        std::lock_guard lock(m_state->mutex);
        m_state->models[path.filename().string()] = std::move(m);
    }

    struct State {
        std::mutex mutex;
        std::map<std::string, typed::TypedModel> models;  // by file name
        std::map<std::string, int> reads;
    };
    wurlo::test::TempDir m_dir;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A row in a form that compares and prints in one line: "level name kind
// quantity problem", the file's name only.
inline std::string describe(const BomRow& r) {
    std::string out = (r.level ? std::to_string(*r.level) : std::string("-")) + " " + r.name + " " +
                      typed::componentKindName(r.kind) + " " + std::to_string(r.quantity);
    out += " " + (r.file ? std::filesystem::path(*r.file).filename().string() : std::string("null"));
    if (r.instanceOf) out += " <" + *r.instanceOf + ">";
    if (r.hasProblem()) out += " " + rowProblemText(r);
    return out;
}

// Every row of the bill; they point into the bill, which must outlive them.
inline std::vector<BomRow> rowsOf(const BillOfMaterials& bill) {
    std::vector<BomRow> rows;
    for (std::size_t i = 0; i < bill.rowCount(); ++i) rows.push_back(bill.row(i));
    return rows;
}

inline std::vector<std::string> describe(const BillOfMaterials& bill) {
    std::vector<std::string> out;
    for (const BomRow& r : rowsOf(bill)) out.push_back(describe(r));
    return out;
}

}  // namespace wurlo::bom::test

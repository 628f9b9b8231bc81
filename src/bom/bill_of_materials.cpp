#include "bom/bill_of_materials.h"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "bom/component_file.h"
#include "bom/parallel_reads.h"
#include "engine/model_file.h"
#include "report/write_failure.h"
#include "text/path_text.h"
#include "typed/typed_output.h"
#include "typed/typed_reader.h"

namespace wurlo::bom {
namespace {

using typed::ComponentKind;
using typed::TypedModel;

// One distinct component of an assembly: same stored name and kind.
struct Child {
    std::string storedName;
    ComponentName name;
    ComponentKind kind = ComponentKind::Unknown;
    std::int64_t quantity = 0;
    std::optional<std::size_t> node;  // the file's node; nullopt when not found
};

// One model file of the bill, read once.
struct Node {
    std::string file;  // as the search spelled it
    std::optional<Result<TypedModel>> outcome;
    bool childrenResolved = false;
    std::vector<Child> children;

    [[nodiscard]] const TypedModel* model() const {
        return outcome && outcome->ok() ? &outcome->value() : nullptr;
    }
    [[nodiscard]] bool hasComponents() const { return model() && !model()->components.empty(); }
};

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

// The file name before its first dot: the model's own name.
std::string modelNameOf(const std::string& file) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (isFolderSeparator(file[i])) start = i + 1;
    }
    const std::string_view name = std::string_view(file).substr(start);
    return upperAscii(name.substr(0, name.find('.')));
}

ComponentKind kindOfFileName(const std::string& file) {
    const std::string folded = foldName(file);
    if (folded.find(".asm") != std::string::npos) return ComponentKind::Assembly;
    if (folded.find(".prt") != std::string::npos) return ComponentKind::Part;
    return ComponentKind::Unknown;
}

// Totals of crafted trees (thousands of records on each of fifty levels)
// would overflow; they stop at the largest count instead.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

std::int64_t saturatingProduct(std::int64_t a, std::int64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kMaxCount / b ? kMaxCount : a * b;
}

std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    return a > kMaxCount - b ? kMaxCount : a + b;
}

class Builder {
public:
    explicit Builder(const BomOptions& options)
        : m_options(options),
          m_finder(options.searchFolders),
          m_reader(options.reader ? options.reader : ModelReader(readModelFromDisk)) {}

    BillOfMaterials build(const std::string& assemblyFile) {
        m_top = addNode(assemblyFile).first;
        readLevels();
        BillOfMaterials bill;
        bill.flat = m_options.flat;
        walk();
        bill.rows = m_options.flat ? flatten() : treeRows();
        bill.parameterNames = parameterColumns(bill.rows);
        bill.warnings = std::move(m_warnings);
        bill.cut = m_cut;
        bill.stopped = m_stopped;
        bill.filesFound = m_nodes.size();
        for (const Node& n : m_nodes) bill.filesRead += n.outcome && !stoppedRead(*n.outcome) ? 1 : 0;
        return bill;
    }

private:
    // The node of a file, made when new; the bool says whether it was.
    std::pair<std::size_t, bool> addNode(const std::string& file) {
        std::string key = file;
        std::error_code ec;
        // Two spellings of one file ("a/x.prt.1", "./a/x.prt.1") share a node;
        // the file system is not asked, so this costs no look-up.
        const std::filesystem::path absolute = std::filesystem::absolute(toFsPath(file), ec);
        if (!ec) key = fromFsPath(absolute.lexically_normal());
        const auto [it, inserted] = m_nodeOfKey.try_emplace(key, m_nodes.size());
        if (inserted) m_nodes.push_back(Node{file, std::nullopt, false, {}});
        return {it->second, inserted};
    }

    // Breadth first, one level at a time, so the files of a level are read
    // together on all cores; each file on the level where it first occurs.
    void readLevels() {
        std::vector<std::size_t> level{m_top};
        for (int depth = 0; !level.empty(); ++depth) {
            readNodes(level);
            if (stopNow()) return;
            std::vector<std::size_t> next;
            if (depth < m_options.maxDepth) {
                for (const std::size_t n : level) {
                    for (const std::size_t added : resolveChildren(n)) next.push_back(added);
                }
            }
            level = std::move(next);
        }
    }

    void readNodes(const std::vector<std::size_t>& nodes) {
        std::vector<std::string> files;
        files.reserve(nodes.size());
        for (const std::size_t n : nodes) files.push_back(m_nodes[n].file);
        std::vector<Result<TypedModel>> read =
            readInParallel(files, m_reader, m_options.jobs, m_options.stopRequested);
        for (std::size_t i = 0; i < nodes.size(); ++i) m_nodes[nodes[i]].outcome.emplace(std::move(read[i]));
    }

    void ensureRead(std::size_t n) {
        if (!m_nodes[n].outcome) readNodes({n});
    }

    // The distinct components of an assembly in the order of their first
    // records, each looked up once; returns the nodes that are new.
    std::vector<std::size_t> resolveChildren(std::size_t n) {
        std::vector<std::size_t> added;
        if (m_nodes[n].childrenResolved || !m_nodes[n].hasComponents()) return added;
        m_nodes[n].childrenResolved = true;
        std::vector<Child> children;
        std::map<std::pair<std::string, ComponentKind>, std::size_t> indexOf;
        for (const typed::Component& c : m_nodes[n].model()->components) {
            const auto [it, inserted] = indexOf.try_emplace({c.name, c.kind}, children.size());
            if (inserted)
                children.push_back(Child{c.name, splitComponentName(c.name), c.kind, 0, std::nullopt});
            ++children[it->second].quantity;
        }
        const std::string holderFolder = folderOf(m_nodes[n].file);
        for (Child& child : children) {
            const auto file = m_finder.find(holderFolder, child.name.fileBase(), child.kind);
            if (!file) continue;
            const auto [node, isNew] = addNode(*file);
            child.node = node;
            if (isNew) added.push_back(node);
        }
        m_nodes[n].children = std::move(children);
        return added;
    }

    std::vector<BomParameter> parametersOf(const TypedModel& model) const {
        std::vector<BomParameter> out;
        for (const auto& [name, p] : typed::selectParameters(model, m_options.names)) {
            out.push_back(BomParameter{name, p ? std::optional<typed::TypedParameter>(*p) : std::nullopt});
        }
        return out;
    }

    void noteWarnings(std::size_t n) {
        if (!m_warned.insert(n).second) return;
        const TypedModel* m = m_nodes[n].model();
        if (!m) return;
        const std::string& file = m_nodes[n].file;
        if (m->tableFound && !m->complete)
            m_warnings.push_back("parameter table of \"" + file + "\" incomplete: " + messageOf(m->problem));
        if (!m->componentsComplete)
            m_warnings.push_back("component list of \"" + file +
                                 "\" may be incomplete: " + messageOf(m->componentsProblem));
    }

    // Fills the row from its node; true when the row's sub-tree is to be
    // listed under it.
    bool fillFromNode(BomRow& row, std::size_t n, int level, bool foundBySearch) {
        ensureRead(n);
        const Node& node = m_nodes[n];
        const Result<TypedModel>& outcome = *node.outcome;
        if (!outcome.ok()) {
            // The top assembly that is not there was never found; a component
            // file that vanished after the search was.
            if (!foundBySearch && outcome.error().kind() == ErrorKind::NotFound) {
                row.problem = RowProblem::NotFound;
                return false;
            }
            row.file = node.file;
            row.problem = RowProblem::Unreadable;
            row.problemDetail = outcome.error().message();
            return false;
        }
        row.file = node.file;
        row.parameters = parametersOf(outcome.value());
        row.mass = outcome.value().mass;
        if (outcome.value().material) row.material = outcome.value().material->name;
        row.units = outcome.value().units;
        noteWarnings(n);
        if (!node.hasComponents()) return false;
        if (m_onPath.count(n)) {
            row.problem = RowProblem::Cycle;
            return false;
        }
        if (level >= m_options.maxDepth) {
            row.problem = RowProblem::Depth;
            return false;
        }
        resolveChildren(n);
        return true;
    }

    struct Frame {
        std::size_t node;
        std::size_t nextChild;
        int level;
        std::int64_t multiplier;  // the product of the quantities above and of this row
        std::string position;
    };

    struct WalkRow {
        BomRow row;
        std::optional<std::size_t> node;
        bool expanded = false;
        std::int64_t total = 1;
    };

    // The multi-level rows in tree order, without recursion, so a deep tree
    // cannot exhaust the stack.
    void walk() {
        m_walk.clear();
        WalkRow top;
        top.row.level = 0;
        top.row.name = modelNameOf(m_nodes[m_top].file);
        top.row.quantity = 1;
        top.node = m_top;
        top.expanded = fillFromNode(top.row, m_top, 0, false);
        const TypedModel* topModel = m_nodes[m_top].model();
        top.row.kind = topModel ? (topModel->isAssembly() ? ComponentKind::Assembly : ComponentKind::Part)
                                : kindOfFileName(m_nodes[m_top].file);
        const bool expandTop = top.expanded;
        m_walk.push_back(std::move(top));
        std::vector<Frame> stack;
        if (expandTop) {
            stack.push_back(Frame{m_top, 0, 0, 1, ""});
            m_onPath.insert(m_top);
        }
        while (!stack.empty()) {
            if (stopNow()) break;
            if (m_walk.size() >= m_options.maxRows) {
                m_cut = true;
                break;
            }
            Frame& f = stack.back();
            const std::vector<Child>& children = m_nodes[f.node].children;
            if (f.nextChild >= children.size()) {
                m_onPath.erase(f.node);
                stack.pop_back();
                continue;
            }
            const std::size_t index = f.nextChild++;
            const Child child = children[index];  // a copy: the walk may resolve more nodes
            WalkRow w;
            BomRow& row = w.row;
            row.level = f.level + 1;
            row.name = child.name.name;
            row.instanceOf = child.name.generic;
            row.kind = child.kind;
            row.quantity = child.quantity;
            row.heldBy = m_nodes[f.node].file;
            row.position = (f.position.empty() ? "" : f.position + ".") + std::to_string(index + 1);
            w.total = saturatingProduct(f.multiplier, child.quantity);
            w.node = child.node;
            if (!child.node)
                row.problem = RowProblem::NotFound;
            else
                w.expanded = fillFromNode(row, *child.node, f.level + 1, true);
            const Frame next{child.node.value_or(0), 0, f.level + 1, w.total, row.position};
            const bool expand = w.expanded;
            m_walk.push_back(std::move(w));
            if (expand) {
                m_onPath.insert(next.node);
                stack.push_back(next);  // invalidates f
            }
        }
    }

    std::vector<BomRow> treeRows() {
        std::vector<BomRow> rows;
        rows.reserve(m_walk.size());
        for (WalkRow& w : m_walk) rows.push_back(std::move(w.row));
        return rows;
    }

    // Parts with their total quantities; sub-assemblies drop out, but those
    // whose contents could not be listed stay, so the flat bill never looks
    // whole when it is not.
    std::vector<BomRow> flatten() {
        std::vector<BomRow> out;
        std::unordered_map<std::string, std::size_t> indexOf;
        for (const WalkRow& w : m_walk) {
            const BomRow& r = w.row;
            if (w.expanded || (r.kind == ComponentKind::Assembly && r.problem == RowProblem::None)) continue;
            // By file (and instance, as instances share their generic's file),
            // else by name and kind.
            std::string key = std::to_string(static_cast<int>(r.problem)) + '\n';
            if (r.file && w.node)
                key += "file\n" + std::to_string(*w.node) + '\n' + foldName(r.name);
            else
                key += "name\n" + std::to_string(static_cast<int>(r.kind)) + '\n' + foldName(r.name);
            const auto [it, inserted] = indexOf.try_emplace(key, out.size());
            if (inserted) {
                BomRow flat = r;
                flat.level.reset();
                flat.quantity = 0;
                flat.position = std::to_string(out.size() + 1);
                out.push_back(std::move(flat));
            }
            out[it->second].quantity = saturatingSum(out[it->second].quantity, w.total);
        }
        return out;
    }

    std::vector<std::string> parameterColumns(const std::vector<BomRow>& rows) const {
        if (!m_options.names.empty()) return m_options.names;
        std::vector<std::string> columns;
        std::unordered_set<std::string> seen;
        for (const BomRow& r : rows) {
            for (const BomParameter& p : r.parameters) {
                if (seen.insert(foldName(p.name)).second) columns.push_back(p.name);
            }
        }
        return columns;
    }

    const BomOptions& m_options;
    ComponentFileFinder m_finder;
    ModelReader m_reader;
    std::vector<Node> m_nodes;
    std::unordered_map<std::string, std::size_t> m_nodeOfKey;
    std::size_t m_top = 0;
    std::unordered_set<std::size_t> m_onPath;
    std::unordered_set<std::size_t> m_warned;
    std::vector<std::string> m_warnings;
    static bool stoppedRead(const Result<TypedModel>& r) {
        return !r.ok() && r.error().kind() == ErrorKind::Stopped;
    }

    bool stopNow() {
        if (!m_stopped && m_options.stopRequested && m_options.stopRequested()) m_stopped = true;
        return m_stopped;
    }

    std::vector<WalkRow> m_walk;
    bool m_cut = false;
    bool m_stopped = false;
};

}  // namespace

const char* rowProblemName(RowProblem problem) {
    switch (problem) {
        case RowProblem::None:
            return nullptr;
        case RowProblem::NotFound:
            return "not found";
        case RowProblem::Unreadable:
            return "unreadable";
        case RowProblem::Cycle:
            return "cycle";
        case RowProblem::Depth:
            return "depth";
    }
    return nullptr;
}

std::size_t BillOfMaterials::problemCount() const {
    std::size_t n = 0;
    for (const BomRow& r : rows) n += r.problem != RowProblem::None ? 1 : 0;
    return n;
}

Result<TypedModel> readModelFromDisk(const std::string& file) {
    // The typed reader needs the whole file in memory. A file that fits the
    // reading window is read into the thread's reused window buffer; a larger
    // one is copied whole up to this size and declined beyond it, so the
    // reads of a bill on all cores stay bounded.
    constexpr std::int64_t kWholeFileLimit = std::int64_t{160} << 20;
    OpenedModelFile opened = openModelFile(file);
    if (opened.state != ModelFileState::Read) {
        const Error error = opened.error.value_or(Error(ErrorKind::NotFound, "no such file", ENOENT));
        return Error(error.kind(), englishReadReason(error), error.systemError());
    }
    if (opened.bytes->isWhole()) return typed::readTypedModel(opened.bytes->whole());
    if (opened.bytes->size() > kWholeFileLimit)
        return Error(ErrorKind::Refused, "too large for the typed reader (more than " +
                                             std::to_string(kWholeFileLimit >> 20) + " MiB)");
    Result<std::string> all = opened.bytes->copyAll();
    if (!all) return Error(all.error().kind(), englishReadReason(all.error()), all.error().systemError());
    return typed::readTypedModel(*all);
}

BillOfMaterials buildBillOfMaterials(const std::string& assemblyFile, const BomOptions& options) {
    return Builder(options).build(assemblyFile);
}

}  // namespace wurlo::bom

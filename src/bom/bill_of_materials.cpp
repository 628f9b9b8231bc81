#include "bom/bill_of_materials.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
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

using typed::ComponentKind;
using typed::TypedModel;

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// One distinct component of an assembly: same stored name and kind.
struct BillChild {
    ComponentName name;
    ComponentKind kind = ComponentKind::Unknown;
    std::int64_t quantity = 0;
    std::uint32_t node = kNone;  // the file's node; kNone when not found
};

namespace {

// A count that saturates at the largest value and remembers that it did.
struct Count {
    std::int64_t value = 0;
    bool tooLarge = false;
};

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

Count times(Count a, std::int64_t b) {
    if (a.value == 0 || b == 0) return {0, a.tooLarge};
    if (a.value > kMaxCount / b) return {kMaxCount, true};
    return {a.value * b, a.tooLarge};
}

Count plus(Count a, Count b) {
    if (a.value > kMaxCount - b.value) return {kMaxCount, true};
    return {a.value + b.value, a.tooLarge || b.tooLarge};
}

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

}  // namespace

// One model file of the bill, read once: what the bill keeps of its model.
struct BillNode {
    std::string file;  // as the search spelled it
    bool read = false;
    std::optional<Error> error;  // why it could not be read
    bool isAssembly = false;
    bool hasComponents = false;
    bool readIncomplete = false;  // the reader could not read its table or component list wholly
    bool dataCut = false;         // its data did not fit the bill's memory bound and was let go
    std::vector<std::string> readerWarnings;
    std::vector<BomParameter> parameters;
    std::optional<typed::MassProperties> mass;
    std::string material;
    std::string units;
    std::vector<BillChild> children;  // distinct components in the order of their first records
    bool childrenResolved = false;
};

// A row: where it points in the graph, and its numbers.
struct BillRow {
    std::uint32_t node = kNone;    // the row's file; kNone when not found
    std::uint32_t holder = kNone;  // the holding assembly; kNone for the top row
    std::uint32_t child = 0;       // the index in the holder's children
    std::uint32_t parent = kNone;  // the row of the holder (multi-level)
    std::int64_t quantity = 1;
    std::int32_t level = 0;
    RowProblem problem = RowProblem::None;
    bool cut = false;
    bool tooLarge = false;
    bool expanded = false;  // its sub-tree follows it
};
static_assert(sizeof(BillRow) <= 32);

struct BillData {
    std::vector<BillNode> nodes;
    std::vector<BillRow> rows;
    std::uint32_t top = 0;
    std::string topName;
    ComponentKind topKind = ComponentKind::Unknown;
    bool flat = false;
};

namespace {

// The bytes a node keeps, for the bill's memory bound.
std::size_t keptBytes(const BillNode& n) {
    std::size_t bytes = 0;
    for (const BomParameter& p : n.parameters) {
        bytes += sizeof(BomParameter) + p.name.size();
        if (p.value) bytes += p.value->name.size() + p.value->text.size() + p.value->raw.size();
    }
    for (const BillChild& c : n.children) {
        bytes += sizeof(BillChild) + c.name.name.size() + (c.name.generic ? c.name.generic->size() : 0);
    }
    return bytes;
}

std::vector<BomParameter> parametersOf(const TypedModel& model, const std::vector<std::string>& names) {
    std::vector<BomParameter> out;
    for (const auto& [name, p] : typed::selectParameters(model, names)) {
        out.push_back(BomParameter{name, p ? std::optional<typed::TypedParameter>(*p) : std::nullopt});
    }
    return out;
}

std::vector<BillChild> childrenOf(const TypedModel& model) {
    std::vector<BillChild> children;
    std::map<std::pair<std::string_view, ComponentKind>, std::size_t> indexOf;
    for (const typed::Component& c : model.components) {
        const auto [it, inserted] = indexOf.try_emplace({c.name, c.kind}, children.size());
        if (inserted) children.push_back(BillChild{splitComponentName(c.name), c.kind, 0, kNone});
        ++children[it->second].quantity;
    }
    return children;
}

}  // namespace

class Builder {
public:
    explicit Builder(const BomOptions& options)
        : m_options(options),
          m_finder(options.searchFolders),
          m_reader(options.reader ? options.reader : ModelReader(readModelFromDisk)),
          m_data(std::make_shared<BillData>()) {}

    BillOfMaterials build(const std::string& assemblyFile) {
        m_data->flat = m_options.flat;
        m_data->top = addNode(assemblyFile).first;
        readLevels();
        if (!m_stopped) {
            if (m_options.flat && acyclic())
                sumOverTheGraph();
            else
                walk();
            if (m_options.flat && !m_stopped && !m_acyclic) flattenTheWalk();
        }
        BillOfMaterials bill;
        bill.flat = m_options.flat;
        bill.cut = m_cut;
        bill.stopped = m_stopped;
        bill.filesFound = nodes().size();
        for (const BillNode& n : nodes())
            bill.filesRead += n.read && !(n.error && n.error->kind() == ErrorKind::Stopped) ? 1 : 0;
        describeRows(bill);
        bill.m_data = std::move(m_data);
        return bill;
    }

private:
    std::vector<BillNode>& nodes() { return m_data->nodes; }
    std::vector<BillRow>& rows() { return m_data->rows; }

    // The node of a file, made when new; the bool says whether it was.
    std::pair<std::uint32_t, bool> addNode(const std::string& file) {
        std::string key = file;
        std::error_code ec;
        // Two spellings of one file ("a/x.prt.1", "./a/x.prt.1") share a node;
        // the file system is not asked, so this costs no look-up.
        const std::filesystem::path absolute = std::filesystem::absolute(toFsPath(file), ec);
        if (!ec) key = fromFsPath(absolute.lexically_normal());
        const auto [it, inserted] = m_nodeOfKey.try_emplace(key, static_cast<std::uint32_t>(nodes().size()));
        if (inserted) {
            nodes().emplace_back();
            nodes().back().file = file;
        }
        return {it->second, inserted};
    }

    // Breadth first, one level at a time, so the files of a level are read
    // together on all cores; each file on the level where it first occurs.
    void readLevels() {
        std::vector<std::uint32_t> level{m_data->top};
        for (int depth = 0; !level.empty(); ++depth) {
            readNodes(level);
            if (stopNow()) return;
            std::vector<std::uint32_t> next;
            if (depth < m_options.maxDepth) {
                for (const std::uint32_t n : level) {
                    for (const std::uint32_t added : resolveChildren(n)) next.push_back(added);
                }
            }
            level = std::move(next);
        }
    }

    void readNodes(const std::vector<std::uint32_t>& which) {
        std::vector<std::string> files;
        files.reserve(which.size());
        for (const std::uint32_t n : which) files.push_back(nodes()[n].file);
        // Each node is written by the one thread that read its file; the
        // vector of nodes does not grow while they read.
        readInParallel(
            files, m_reader, m_options.jobs, m_options.stopRequested,
            [&](std::size_t i, Result<TypedModel>&& outcome) { keep(nodes()[which[i]], outcome); });
    }

    // What the bill keeps of a model: the asked parameters and the distinct
    // components, within the memory bound; the model itself is let go.
    void keep(BillNode& node, const Result<TypedModel>& outcome) {
        node.read = true;
        if (!outcome.ok()) {
            node.error = outcome.error();
            return;
        }
        const TypedModel& m = outcome.value();
        node.isAssembly = m.isAssembly();
        node.hasComponents = !m.components.empty();
        if (m.tableFound && !m.complete)
            node.readerWarnings.push_back("parameter table of \"" + node.file +
                                          "\" incomplete: " + messageOf(m.problem));
        if (!m.componentsComplete)
            node.readerWarnings.push_back("component list of \"" + node.file +
                                          "\" may be incomplete: " + messageOf(m.componentsProblem));
        node.readIncomplete = !node.readerWarnings.empty();
        node.parameters = parametersOf(m, m_options.names);
        node.mass = m.mass;
        if (m.material) node.material = m.material->name;
        node.units = m.units;
        node.children = childrenOf(m);
        const std::size_t bytes = keptBytes(node);
        std::size_t used = m_keptBytes.load();
        while (true) {
            if (used + bytes > m_options.maxModelBytes) {
                node.parameters = {};
                node.children = {};
                node.dataCut = true;
                return;
            }
            if (m_keptBytes.compare_exchange_weak(used, used + bytes)) return;
        }
    }

    void ensureRead(std::uint32_t n) {
        if (!nodes()[n].read) readNodes({n});
    }

    // Looks up the files of an assembly's components once; returns the
    // nodes that are new.
    std::vector<std::uint32_t> resolveChildren(std::uint32_t n) {
        std::vector<std::uint32_t> added;
        if (nodes()[n].childrenResolved || nodes()[n].children.empty()) return added;
        nodes()[n].childrenResolved = true;
        const std::string holderFolder = folderOf(nodes()[n].file);
        for (std::size_t i = 0; i < nodes()[n].children.size(); ++i) {
            const BillChild& child = nodes()[n].children[i];
            const auto file = m_finder.find(holderFolder, child.name.fileBase(), child.kind);
            if (!file) continue;
            const auto [node, isNew] = addNode(*file);  // may move the nodes
            nodes()[n].children[i].node = node;
            if (isNew) added.push_back(node);
        }
        return added;
    }

    // Fills the row's problem from its node; true when the row's sub-tree is
    // to be listed under it. `onPath` says whether the node is an assembly
    // already on the path from the top.
    bool fill(BillRow& row, std::uint32_t n, int level, bool foundBySearch, bool onPath) {
        ensureRead(n);
        const BillNode& node = nodes()[n];
        if (node.error) {
            // The top assembly that is not there was never found; a component
            // file that vanished after the search was.
            const bool notFound = !foundBySearch && node.error->kind() == ErrorKind::NotFound;
            row.problem = notFound ? RowProblem::NotFound : RowProblem::Unreadable;
            return false;
        }
        if (!node.hasComponents) return false;
        if (onPath) {
            row.problem = RowProblem::Cycle;
            return false;
        }
        if (level >= m_options.maxDepth) {
            row.problem = RowProblem::Depth;
            return false;
        }
        if (node.dataCut) {
            row.cut = true;
            return false;
        }
        resolveChildren(n);
        return true;
    }

    BillRow topRow() {
        BillRow top;
        top.node = m_data->top;
        top.expanded = fill(top, m_data->top, 0, false, false);
        const BillNode& node = nodes()[m_data->top];
        m_data->topName = modelNameOf(node.file);
        m_data->topKind = node.read && !node.error
                              ? (node.isAssembly ? ComponentKind::Assembly : ComponentKind::Part)
                              : kindOfFileName(node.file);
        return top;
    }

    struct Frame {
        std::uint32_t node;
        std::uint32_t nextChild;
        std::int32_t level;
        std::uint32_t row;
        Count multiplier;  // the product of the quantities down to this row
    };

    // The multi-level rows in tree order, without recursion, so a deep tree
    // cannot exhaust the stack; for a flat bill of a graph with a cycle also
    // each row's total along its path.
    void walk() {
        rows().push_back(topRow());
        if (m_options.flat) m_totals.push_back({1, false});
        std::vector<Frame> stack;
        std::unordered_set<std::uint32_t> onPath;
        if (rows().back().expanded) {
            stack.push_back(Frame{m_data->top, 0, 0, 0, {1, false}});
            onPath.insert(m_data->top);
        }
        while (!stack.empty()) {
            if (stopNow()) return;
            if (rows().size() >= m_options.maxRows) {
                markTheCut(stack);
                return;
            }
            Frame& f = stack.back();
            if (f.nextChild >= nodes()[f.node].children.size()) {
                onPath.erase(f.node);
                stack.pop_back();
                continue;
            }
            const std::uint32_t index = f.nextChild++;
            const BillChild child = nodes()[f.node].children[index];  // a copy: fill may add nodes
            BillRow row;
            row.node = child.node;
            row.holder = f.node;
            row.child = index;
            row.parent = f.row;
            row.quantity = child.quantity;
            row.level = f.level + 1;
            const Count total = times(f.multiplier, child.quantity);
            if (child.node == kNone)
                row.problem = RowProblem::NotFound;
            else
                row.expanded = fill(row, child.node, row.level, true, onPath.count(child.node) > 0);
            rows().push_back(row);
            if (m_options.flat) m_totals.push_back(total);
            if (row.expanded) {
                onPath.insert(child.node);
                stack.push_back(Frame{child.node, 0, row.level, static_cast<std::uint32_t>(rows().size() - 1),
                                      total});  // invalidates f
            }
        }
    }

    // The walk stopped at the row limit: each row on the path whose sub-tree
    // has rows left unlisted is cut, the top row among them.
    void markTheCut(const std::vector<Frame>& stack) {
        bool below = false;
        for (auto f = stack.rbegin(); f != stack.rend(); ++f) {
            below = below || f->nextChild < nodes()[f->node].children.size();
            if (below) rows()[f->row].cut = true;
        }
        m_cut = below;
    }

    // Whether no assembly reachable from the top holds itself through
    // others: then every sub-tree is the same wherever it is used, and a flat
    // bill can be summed over the graph instead of walked path by path.
    bool acyclic() {
        enum class Mark : std::uint8_t { New, Open, Done };
        std::vector<Mark> mark(nodes().size(), Mark::New);
        std::vector<std::pair<std::uint32_t, std::size_t>> stack{{m_data->top, 0}};
        mark[m_data->top] = Mark::Open;
        while (!stack.empty()) {
            auto& [n, next] = stack.back();
            const std::vector<BillChild>& children = nodes()[n].children;
            if (next >= children.size()) {
                mark[n] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const std::uint32_t c = children[next++].node;
            if (c == kNone || c >= mark.size()) continue;
            if (mark[c] == Mark::Open) return m_acyclic = false;
            if (mark[c] == Mark::New) {
                mark[c] = Mark::Open;
                stack.emplace_back(c, 0);
            }
        }
        return m_acyclic = true;
    }

    // The flat key of a row: by file (and instance, as instances share
    // their generic's file), else by name and kind; a problem keeps rows apart.
    std::string flatKey(const BillRow& r) {
        const BillChild* child = r.holder == kNone ? nullptr : &nodes()[r.holder].children[r.child];
        const std::string name = child ? foldName(child->name.name) : foldName(m_data->topName);
        std::string key = std::to_string(static_cast<int>(r.problem)) + (r.cut ? "c\n" : "\n");
        if (r.node != kNone && r.problem != RowProblem::NotFound)
            return key + "file\n" + std::to_string(r.node) + '\n' + name;
        const ComponentKind kind = child ? child->kind : m_data->topKind;
        return key + "name\n" + std::to_string(static_cast<int>(kind)) + '\n' + name;
    }

    // Sub-assemblies are no rows of a flat bill, except those whose contents
    // could not be listed, so that it never looks whole when it is not.
    bool isFlatRow(const BillRow& r) const {
        if (r.expanded) return false;
        const ComponentKind kind =
            r.holder == kNone ? m_data->topKind : m_data->nodes[r.holder].children[r.child].kind;
        return !(kind == ComponentKind::Assembly && r.problem == RowProblem::None && !r.cut);
    }

    // Adds a walked row to the flat rows: a new row for a new key, or its
    // total to the row of its key.
    std::size_t addFlat(const BillRow& r, Count total, std::vector<BillRow>& flat,
                        std::vector<Count>& totals) {
        const auto [it, inserted] = m_flatIndex.try_emplace(flatKey(r), flat.size());
        if (inserted) {
            BillRow row = r;
            row.parent = kNone;
            row.expanded = false;
            flat.push_back(row);
            totals.push_back({0, false});
        }
        totals[it->second] = plus(totals[it->second], total);
        return it->second;
    }

    void setFlatRows(std::vector<BillRow>&& flat, const std::vector<Count>& totals) {
        for (std::size_t i = 0; i < flat.size(); ++i) {
            flat[i].quantity = totals[i].value;
            flat[i].tooLarge = totals[i].tooLarge;
            flat[i].level = 0;
        }
        rows() = std::move(flat);
    }

    // A flat bill of a graph with a cycle, from the rows of the walk. When
    // the walk was cut, any total may lack paths not walked, and each row
    // says so; the sub-assemblies whose contents were not walked wholly stay
    // as rows.
    void flattenTheWalk() {
        std::vector<BillRow> flat;
        std::vector<Count> totals;
        for (std::size_t i = 0; i < rows().size(); ++i) {
            BillRow r = rows()[i];
            if (r.cut && r.expanded) r.expanded = false;  // an assembly whose walk was cut
            if (!isFlatRow(r)) continue;
            r.cut = r.cut || m_cut;
            (void)addFlat(r, m_totals[i], flat, totals);
        }
        setFlatRows(std::move(flat), totals);
        m_totals = {};
    }

    // A flat bill of a graph without a cycle: a sub-tree is the same
    // wherever it is used, so each (file, level) is visited once. The rows in
    // the order of their first appearance come from a walk that does not
    // enter a (file, level) twice; the totals from the multipliers of each
    // (file, level), passed down level by level. Exact for any number of
    // paths, at a cost of the graph's size times its depth.
    void sumOverTheGraph() {
        struct State {
            std::uint32_t node;
            std::int32_t level;
        };
        auto keyOf = [](std::uint32_t node, std::int32_t level) {
            return (static_cast<std::uint64_t>(node) << 32) | static_cast<std::uint32_t>(level);
        };
        std::vector<BillRow> flat;
        std::vector<Count> totals;
        const BillRow top = topRow();
        if (!top.expanded) {
            if (isFlatRow(top)) (void)addFlat(top, {1, false}, flat, totals);
            setFlatRows(std::move(flat), totals);
            return;
        }
        // The walk over states: rows in order, and the states with their
        // children's outcomes (a flat row's index, or the state below).
        struct Edge {
            std::uint32_t child;
            bool expands;
            std::size_t target;  // the flat row, or the state's index
        };
        std::vector<State> states{{m_data->top, 0}};
        std::vector<std::vector<Edge>> edges(1);
        std::unordered_map<std::uint64_t, std::size_t> stateIndex{{keyOf(m_data->top, 0), 0}};
        std::vector<std::pair<std::size_t, std::uint32_t>> stack{{0, 0}};  // state, next child
        while (!stack.empty()) {
            if (stopNow()) return;
            auto [s, next] = stack.back();
            const State state = states[s];
            if (next >= nodes()[state.node].children.size()) {
                stack.pop_back();
                continue;
            }
            ++stack.back().second;
            const BillChild child = nodes()[state.node].children[next];
            BillRow row;
            row.node = child.node;
            row.holder = state.node;
            row.child = next;
            row.level = state.level + 1;
            if (child.node == kNone)
                row.problem = RowProblem::NotFound;
            else
                row.expanded = fill(row, child.node, row.level, true, false);
            if (row.expanded) {
                const auto [it, isNew] = stateIndex.try_emplace(keyOf(child.node, row.level), states.size());
                edges[s].push_back(Edge{next, true, it->second});
                if (isNew) {
                    states.push_back({child.node, row.level});
                    edges.emplace_back();
                    stack.emplace_back(it->second, 0);
                }
            } else if (isFlatRow(row)) {
                edges[s].push_back(Edge{next, false, addFlat(row, {0, false}, flat, totals)});
            }
        }
        // Levels only grow along an edge, so the states in the order of their
        // levels have every multiplier whole before it is passed on.
        std::vector<std::size_t> order(states.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return states[a].level < states[b].level; });
        std::vector<Count> multiplier(states.size());
        multiplier[0] = {1, false};
        for (const std::size_t s : order) {
            for (const Edge& e : edges[s]) {
                const Count total = times(multiplier[s], nodes()[states[s].node].children[e.child].quantity);
                Count& into = e.expands ? multiplier[e.target] : totals[e.target];
                into = plus(into, total);
            }
        }
        setFlatRows(std::move(flat), totals);
    }

    // The parameter columns and the warnings, from the files of the rows in
    // the order of their first rows.
    void describeRows(BillOfMaterials& bill) {
        std::unordered_set<std::uint32_t> seen;
        std::unordered_set<std::string> columns;
        for (const BillRow& r : rows()) {
            if (r.node == kNone || !seen.insert(r.node).second) continue;
            const BillNode& n = nodes()[r.node];
            for (const std::string& w : n.readerWarnings) bill.warnings.push_back(w);
            if (n.dataCut)
                bill.warnings.push_back("the data of \"" + n.file + "\" does not fit the bill's bound of " +
                                        std::to_string(m_options.maxModelBytes >> 20) +
                                        " MiB and is left out");
            if (m_options.names.empty()) {
                for (const BomParameter& p : n.parameters) {
                    if (columns.insert(foldName(p.name)).second) bill.parameterNames.push_back(p.name);
                }
            }
        }
        if (!m_options.names.empty()) bill.parameterNames = m_options.names;
    }

    bool stopNow() {
        if (!m_stopped && m_options.stopRequested && m_options.stopRequested()) m_stopped = true;
        return m_stopped;
    }

    const BomOptions& m_options;
    ComponentFileFinder m_finder;
    ModelReader m_reader;
    std::shared_ptr<BillData> m_data;
    std::unordered_map<std::string, std::uint32_t> m_nodeOfKey;
    std::atomic<std::size_t> m_keptBytes{0};
    std::vector<Count> m_totals;  // per walked row, for a flat bill of a graph with a cycle
    std::unordered_map<std::string, std::size_t> m_flatIndex;
    bool m_acyclic = false;
    bool m_cut = false;
    bool m_stopped = false;
};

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

std::string rowProblemText(const BomRow& row) {
    std::string out;
    auto add = [&out](const char* text) {
        if (!out.empty()) out += ", ";
        out += text;
    };
    if (const char* name = rowProblemName(row.problem)) add(name);
    if (row.cut) add("cut");
    if (row.readIncomplete) add("read incompletely");
    if (row.quantityTooLarge) add("quantity too large");
    return out;
}

BillOfMaterials::BillOfMaterials() : m_data(std::make_shared<BillData>()) {}

std::size_t BillOfMaterials::rowCount() const {
    return m_data->rows.size();
}

BomRow BillOfMaterials::row(std::size_t index) const {
    const BillData& d = *m_data;
    const BillRow& s = d.rows.at(index);
    BomRow r;
    if (!d.flat) r.level = s.level;
    if (s.holder == kNone) {
        r.name = d.topName;
        r.kind = d.topKind;
    } else {
        const BillChild& c = d.nodes[s.holder].children[s.child];
        r.name = c.name.name;
        r.instanceOf = c.name.generic;
        r.kind = c.kind;
        r.heldBy = d.nodes[s.holder].file;
    }
    r.quantity = s.quantity;
    r.problem = s.problem;
    r.cut = s.cut;
    r.quantityTooLarge = s.tooLarge;
    if (s.node != kNone) {
        const BillNode& n = d.nodes[s.node];
        if (s.problem != RowProblem::NotFound) r.file = n.file;
        if (s.problem == RowProblem::Unreadable && n.error) r.problemDetail = n.error->message();
        if (!n.error) {
            r.parameters = n.parameters;
            r.mass = n.mass;
            r.material = n.material;
            r.units = n.units;
        }
        r.readIncomplete = n.readIncomplete;
        r.cut = r.cut || n.dataCut;
    }
    if (d.flat) {
        r.position = std::to_string(index + 1);
    } else {
        // The numbers of the rows on the path, from the top down.
        std::vector<std::uint32_t> path;
        for (const BillRow* at = &s; at->parent != kNone; at = &d.rows[at->parent])
            path.push_back(at->child + 1);
        for (auto n = path.rbegin(); n != path.rend(); ++n) {
            if (!r.position.empty()) r.position += '.';
            r.position += std::to_string(*n);
        }
    }
    return r;
}

std::size_t BillOfMaterials::problemCount() const {
    std::size_t n = 0;
    for (const BillRow& s : m_data->rows) {
        const bool dataCut = s.node != kNone && m_data->nodes[s.node].dataCut;
        n += s.problem != RowProblem::None || s.cut || s.tooLarge || dataCut ? 1 : 0;
    }
    return n;
}

namespace {

// Files above the reading window are copied whole for the typed reader; one
// at a time, so the reads of a bill on all cores hold at most one such copy.
std::mutex& wholeCopyTurn() {
    static std::mutex turn;
    return turn;
}

}  // namespace

Result<TypedModel> readModelFromDisk(const std::string& file) {
    // The typed reader needs the whole file in memory. A file that fits the
    // reading window is read into the thread's reused window buffer; a larger
    // one is copied whole up to this size and declined beyond it.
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
    const std::lock_guard turn(wholeCopyTurn());
    Result<std::string> all = opened.bytes->copyAll();
    if (!all) return Error(all.error().kind(), englishReadReason(all.error()), all.error().systemError());
    return typed::readTypedModel(*all);
}

BillOfMaterials buildBillOfMaterials(const std::string& assemblyFile, const BomOptions& options) {
    return Builder(options).build(assemblyFile);
}

}  // namespace wurlo::bom

#include "typed/components.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "typed/byte_search.h"
#include "typed/component_records.h"
#include "typed/dependency_table.h"
#include "typed/sections.h"
#include "typed/stream_tokens.h"

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxHeaderLength = 4 * 1024 * 1024;

// A whole decimal int, with an optional '-' (what std::from_chars takes),
// or nullopt. The text header's lines are short, and a hand loop reads
// them sooner than the library call starts.
std::optional<int> number(std::string_view s) {
    const bool negative = !s.empty() && s[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    const std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -v : v);
}

// std::string_view::find for one byte in a short line.
std::size_t findInLine(std::string_view line, char c, std::size_t from = 0) {
    const std::size_t at = firstByteOrEnd(line, c, std::min(from, line.size()), line.size());
    return at == line.size() ? std::string_view::npos : at;
}

// Where each layout's holder name stands with its NUL, in file order.
// Searched without the declaration's leading E0 00, a frequent pair; the
// holders of both layouts are found in one pass over the file.
std::vector<std::vector<std::size_t>> holderSites(std::string_view data,
                                                  const std::vector<const RecordLayout*>& layouts) {
    std::vector<std::string> names;
    for (const RecordLayout* l : layouts) names.push_back(std::string(l->holder) + '\0');
    std::vector<PairNeedle> needles;
    for (std::size_t i = 0; i < layouts.size(); ++i)
        needles.push_back({names[i], layouts[i]->holderSearchedBy});
    return findAllBytes(data, needles, 2);
}

// The sections that declare the field whose name (with its NUL) stands at
// each of `sites`, in file order.
std::vector<Section> sectionsDeclaring(std::string_view data, const std::vector<std::size_t>& sites) {
    std::vector<Section> out;
    std::size_t from = 2;
    auto site = sites.begin();
    while (true) {
        site = std::lower_bound(site, sites.end(), from);
        if (site == sites.end()) break;
        const std::size_t at = *site;
        from = at + 1;
        if (static_cast<std::uint8_t>(data[at - 2]) != token::kDeclare || data[at - 1] != fieldkind::kStruct)
            continue;
        const auto section = sectionAround(data, at);
        if (!section) {
            // Nothing before the first section belongs to one: go on from
            // there, instead of looking back to the file's start again for
            // every later match.
            const std::size_t next = nextSectionHeader(data, at);
            if (next == std::string_view::npos) break;
            from = next;
            continue;
        }
        out.push_back(*section);
        if (section->end <= at) break;
        from = section->end;
    }
    return out;
}

// Every record of one layout over the sections that declare its holder.
struct LayoutRecords {
    bool declared = false;  // some section declares the holder
    bool complete = true;
    std::string problem;
    std::vector<ComponentRecord> records;
};

LayoutRecords readLayout(std::string_view data, const RecordLayout& layout,
                         const std::vector<std::size_t>& sites) {
    LayoutRecords out;
    for (const Section& s : sectionsDeclaring(data, sites)) {
        out.declared = true;
        SectionComponents c = readComponentRecords(data, s, layout);
        for (ComponentRecord& r : c.found) out.records.push_back(std::move(r));
        if (!c.complete) {
            out.complete = false;
            if (out.problem.empty()) out.problem = c.problem;
        }
    }
    return out;
}

void takeProblem(const LayoutRecords& records, TypedModel& model) {
    model.componentsComplete = records.complete;
    model.componentsProblem.reset();
    if (!records.complete) model.componentsProblem = Error(ErrorKind::Damaged, records.problem);
}

// The ids of the solid's members, when the list was read whole and shows
// every member's id; nullopt when it cannot settle which components it holds.
std::optional<std::set<std::int64_t>> memberIds(const LayoutRecords& members) {
    if (!members.declared || !members.complete) return std::nullopt;
    std::set<std::int64_t> ids;
    for (const ComponentRecord& r : members.records) {
        if (!r.id) return std::nullopt;
        ids.insert(*r.id);
    }
    return ids;
}

// The member list names a family-table instance by its generic; the
// dependency table, joined by the member's id, has the instance too.
void nameInstance(const DependencyTable& table, std::int64_t id, Component& c) {
    for (const Placement& p : table.placements) {
        if (p.componentId != id) continue;
        const DependencyModel& m = table.models[p.model];
        if (!m.generic.empty() && (c.name == m.generic || c.name == m.name)) c.name = componentName(m);
        return;
    }
}

}  // namespace

std::vector<ComponentRecord> readHeaderDependencies(std::string_view data) {
    // One model of the block, with the ids of the features that place it.
    struct Model {
        Component component;
        std::vector<std::int64_t> placements;
    };
    std::vector<Model> models;
    // Looked for by its line end and its 'J', the rarest of its bytes in
    // the binary sections that the search passes in files without the block.
    constexpr std::string_view kBlockStart = "\n#P_OBJECT";
    const std::size_t begin =
        findBytesByPair(data.substr(0, kMaxHeaderLength + 16), {kBlockStart, kBlockStart.find('J')}, 0);
    if (begin == std::string_view::npos || begin > kMaxHeaderLength) return {};
    constexpr std::string_view kBlockEnd = "\n#END_OF_P_OBJECT";
    std::size_t end = findBytesByPair(data, {kBlockEnd, kBlockEnd.find('J')}, begin);
    if (end == std::string_view::npos) end = std::min(data.size(), begin + kMaxHeaderLength);

    int dependField = 0, nameField = 0, typeField = 0, idsField = 0;
    int arrayField = 0;    // the field of the latest array head "[n]"
    std::int64_t due = 0;  // the elements that head announced and that have not come
    bool pending = false;  // the last component still waits for its kind
    const auto addId = [&](std::string_view text) {
        if (models.empty() || due <= 0) return false;
        const auto id = number(text);
        if (!id) return false;
        models.back().placements.push_back(*id);
        --due;
        return true;
    };
    std::size_t pos = begin + 1;
    while (pos < end) {
        const std::size_t eol = firstByteOrEnd(data, '\n', pos, end);
        std::string_view line = data.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line[0] == '@') {
            // "@name number kind": a field declaration.
            const std::size_t sp = findInLine(line, ' ');
            if (sp == std::string_view::npos) continue;
            const std::string_view name = line.substr(1, sp - 1);
            const std::size_t sp2 = findInLine(line, ' ', sp + 1);
            const auto n = number(
                line.substr(sp + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp - 1));
            if (!n) continue;
            if (name == "depend" && dependField == 0)
                dependField = *n;
            else if (dependField && nameField == 0 && name == "model_name")
                nameField = *n;
            else if (dependField && typeField == 0 && name == "model_type")
                typeField = *n;
            else if (dependField && idsField == 0 && name == "comp_ids")
                idsField = *n;
            continue;
        }
        if (line[0] == '$') {
            // The elements of the latest array in short: "a,b,c", "v*n".
            if (arrayField == 0 || arrayField != idsField) continue;
            std::string_view rest = line.substr(1);
            while (!rest.empty()) {
                const std::size_t comma = findInLine(rest, ',');
                const std::string_view item = rest.substr(0, comma);
                const std::size_t star = findInLine(item, '*');
                const auto times =
                    star == std::string_view::npos ? std::optional<int>(1) : number(item.substr(star + 1));
                for (int i = 0; times && i < *times; ++i) {
                    if (!addId(item.substr(0, star))) break;
                }
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            }
            continue;
        }
        if (nameField == 0) continue;
        // "depth field value"
        const std::size_t a = findInLine(line, ' ');
        if (a == std::string_view::npos) continue;
        const std::size_t b = findInLine(line, ' ', a + 1);
        const auto f =
            number(line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
        if (!f) continue;
        const std::string_view value = b == std::string_view::npos ? std::string_view{} : line.substr(b + 1);
        if (!value.empty() && value[0] == '[') {
            arrayField = *f;
            // No assembly places one model anywhere near this often; the
            // bound keeps a damaged count from filling memory.
            constexpr int kMaxPlacements = 100000;
            const std::size_t close = findInLine(value, ']');
            const auto n =
                close == std::string_view::npos ? std::nullopt : number(value.substr(1, close - 1));
            due = n ? std::min(*n, kMaxPlacements) : 0;
            continue;
        }
        if (*f == nameField && !value.empty()) {
            models.push_back({{storedTextToUtf8(value), ComponentKind::Unknown}, {}});
            pending = true;
        } else if (*f == typeField && pending) {
            if (const auto k = number(value)) models.back().component.kind = componentKindOfCode(*k);
            pending = false;
        } else if (*f == idsField && idsField != 0) {
            addId(value);
        }
    }
    // One record per placement; a model whose placements the block does
    // not list gives one.
    std::vector<ComponentRecord> out;
    for (const Model& m : models) {
        if (m.placements.empty()) out.push_back({m.component, std::nullopt, false, 0});
        for (const std::int64_t id : m.placements) out.push_back({m.component, id, false, 0});
    }
    return out;
}

namespace {

// The component features, or else the member list completed from the
// dependency table.
void readFromSections(std::string_view data, TypedModel& model) {
    const auto sites = holderSites(data, {&kComponentFeatures, &kMemberList});
    const LayoutRecords features = readLayout(data, kComponentFeatures, sites[0]);
    const LayoutRecords members = readLayout(data, kMemberList, sites[1]);
    std::vector<const ComponentRecord*> placed;
    for (const ComponentRecord& r : features.records) {
        if (!r.deleted) placed.push_back(&r);
    }
    // Component features where the file has them, else the member list.
    if (!placed.empty() || (features.declared && !members.declared)) {
        model.componentSource = ComponentSource::ComponentFeatures;
        takeProblem(features, model);
        const std::optional<std::set<std::int64_t>> inSolid = memberIds(members);
        for (const ComponentRecord* r : placed) {
            const bool outside = inSolid && r->id && inSolid->count(*r->id) == 0;
            (outside ? model.componentsNotInSolid : model.components).push_back(r->component);
        }
        return;
    }
    if (!members.declared) return;
    model.componentSource = ComponentSource::MemberList;
    takeProblem(members, model);
    const std::optional<DependencyTable> table = readDependencyTable(data);
    for (const ComponentRecord& r : members.records) {
        Component c = r.component;
        if (table && r.id) nameInstance(*table, *r.id, c);
        model.components.push_back(std::move(c));
    }
    const std::optional<std::set<std::int64_t>> inSolid = memberIds(members);
    if (!table || !inSolid) return;
    std::set<std::int64_t> deleted;
    for (const ComponentRecord& r : features.records) {
        if (r.deleted && r.id) deleted.insert(*r.id);
    }
    for (const Placement& p : table->placements) {
        if (inSolid->count(p.componentId) != 0 || deleted.count(p.componentId) != 0) continue;
        const DependencyModel& m = table->models[p.model];
        model.componentsNotInSolid.push_back({componentName(m), m.kind});
    }
}

}  // namespace

void readComponents(std::string_view data, TypedModel& model) {
    model.components.clear();
    model.componentsNotInSolid.clear();
    model.componentSource = ComponentSource::None;
    model.componentsComplete = true;
    model.componentsProblem.reset();
    if (!model.isAssembly()) return;

    const std::vector<ComponentRecord> header = readHeaderDependencies(data);
    if (!header.empty()) {
        // The block is whole where it was found; the member list, where it
        // can be read, tells which placements the solid holds.
        model.componentSource = ComponentSource::TextHeader;
        const std::optional<std::set<std::int64_t>> inSolid =
            memberIds(readLayout(data, kMemberList, holderSites(data, {&kMemberList})[0]));
        for (const ComponentRecord& r : header) {
            const bool outside = inSolid && r.id && inSolid->count(*r.id) == 0;
            (outside ? model.componentsNotInSolid : model.components).push_back(r.component);
        }
        return;
    }
    readFromSections(data, model);
    // The lists lie in sections towards the file's end, which a copy cut
    // short may lack altogether.
    if (model.componentsComplete && !hasEndMark(data)) {
        model.componentsComplete = false;
        model.componentsProblem = Error(ErrorKind::Damaged, "the file ends before its end mark (cut short)");
    }
}

}  // namespace wurlo::typed

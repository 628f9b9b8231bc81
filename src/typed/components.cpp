#include "typed/components.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "typed/sections.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxHeaderLength = 4 * 1024 * 1024;

ComponentKind kindOf(std::int64_t code) {
    if (code == 2) return ComponentKind::Part;
    if (code == 1) return ComponentKind::Assembly;
    return ComponentKind::Unknown;
}

std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Components from the values of one structure field in the tagged stream:
// each value of `holder` opens a component, whose kind and name follow as
// values of the first fields named `kindField` and "name" declared after it.
struct StreamComponents {
    std::vector<Component> found;
    bool complete = true;
    std::string problem;
};

// A name as the component records store it: printable, up to NUL.
std::optional<std::string_view> nameAt(std::string_view data, std::size_t pos, std::size_t end) {
    constexpr std::size_t kMaxName = 80;
    std::size_t i = pos;
    while (i < end && i - pos <= kMaxName) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0) break;
        if (c < 0x20 || c == 0x7F || c >= 0xE0) return std::nullopt;
        ++i;
    }
    if (i == pos || i >= end || data[i] != '\0') return std::nullopt;
    return data.substr(pos, i - pos);
}

// After a part of the section the reader cannot follow, the later records
// are found by the bytes every one of them starts with: the values before
// the holder (`lead`), the holder's opening, the kind and the name. Returns
// how many were found.
std::size_t scanRecords(std::string_view data, std::size_t from, std::size_t end, std::string_view lead,
                        bool anyIdInFront, std::size_t limit, std::vector<Component>& out) {
    // The values in front can be long texts; compared whole at every byte
    // they would make the scan quadratic. Their last bytes, directly before
    // the holder, tell the records apart just as well.
    constexpr std::size_t kMaxLead = 32;
    if (lead.size() > kMaxLead) lead = lead.substr(lead.size() - kMaxLead);
    end = std::min(end, data.size());
    std::size_t found = 0;
    for (std::size_t p = from; p + 3 < end && found < limit; ++p) {
        std::size_t q = p;
        if (!lead.empty()) {
            if (lead.size() >= end - p) break;
            if (data.substr(p, lead.size()) != lead) continue;
            q += lead.size();
        }
        const auto open = static_cast<unsigned char>(data[q]);
        if (open != 0xE2 && open != 0xE3) continue;
        ++q;
        if (anyIdInFront) {
            std::int64_t id = 0;
            const std::size_t n = readStreamInteger(data, q, end, id);
            if (n == 0 || id < 0) continue;
            q += n;
        }
        if (q >= end) break;
        const auto kind = static_cast<unsigned char>(data[q]);
        if (kind != 1 && kind != 2) continue;
        const auto name = nameAt(data, q + 1, end);
        if (!name) continue;
        out.push_back({storedTextToUtf8(*name), kindOf(kind)});
        ++found;
        p = q + name->size();
    }
    return found;
}

StreamComponents fromStream(std::string_view data, const Section& section, std::string_view holder,
                            std::string_view kindField, bool restarted = false);

// Where the reader lost the stream before the first record, it starts again
// a few declarations in front of the holder's declaration: the first record
// declares its fields as it goes, so it reads without what came before.
std::optional<StreamComponents> restartBefore(std::string_view data, const Section& section,
                                              std::string_view holder, std::string_view kindField) {
    constexpr int kMaxTries = 8;
    std::string needle = "\xE0";
    needle += '\0';
    needle += holder;
    needle += '\0';
    const std::size_t decl = data.substr(0, section.end).find(needle, section.begin);
    if (decl == std::string_view::npos) return std::nullopt;
    std::size_t start = decl;
    for (int i = 0; i < kMaxTries && start > section.begin; ++i) {
        start = data.substr(0, start).rfind('\xE0');
        if (start == std::string_view::npos || start < section.begin) break;
        StreamComponents c =
            fromStream(data, Section{section.name, start, section.end}, holder, kindField, true);
        if (!c.found.empty()) return c;
    }
    return std::nullopt;
}

StreamComponents fromStream(std::string_view data, const Section& section, std::string_view holder,
                            std::string_view kindField, bool restarted) {
    StreamComponents out;
    TaggedStream stream(data, section.begin, section.end);
    int holderField = 0, kindF = 0, nameF = 0;
    bool open = false;
    bool named = false;
    std::int64_t announced = -1;  // elements of the member list
    StreamValue before[2];        // the two values before the latest one
    std::string lead;             // what precedes the holder in every record
    const bool members = holder == "members";
    const StreamResult r = stream.run([&](const StreamValue& v) {
        const std::string& name = stream.field(v.field)->name;
        bool mine = false;
        if (holderField == 0 && name == holder) {
            holderField = v.field;
            if (members && v.kind == ValueKind::StructArray) announced = v.integer;
            if (!members) {
                for (const StreamValue& b : before) {
                    if (b.length > 0) lead += std::string(data.substr(b.offset, b.length));
                }
            }
        } else if (holderField && v.field > holderField) {
            if (kindF == 0 && name == kindField)
                kindF = v.field;
            else if (nameF == 0 && name == "name")
                nameF = v.field;
        }
        if (holderField && v.field == holderField && v.kind != ValueKind::StructArray) {
            open = v.kind == ValueKind::Open;
            named = false;
            mine = true;
            if (open) out.found.push_back({});
        } else if (open && v.field == kindF && v.kind == ValueKind::Integer) {
            out.found.back().kind = kindOf(v.integer);
        } else if (open && !named && v.field == nameF && v.kind == ValueKind::Text) {
            out.found.back().name = storedTextToUtf8(v.bytes);
            named = true;
        }
        (void)mine;
        before[0] = before[1];
        before[1] = v;
        return !(members && announced >= 0 && static_cast<std::int64_t>(out.found.size()) >= announced &&
                 named);
    });
    // A component whose name never came was cut off.
    if (!out.found.empty() && out.found.back().name.empty()) out.found.pop_back();
    if (r.end == StreamEnd::Damaged && holderField == 0 && !restarted) {
        if (auto again = restartBefore(data, section, holder, kindField)) {
            again->complete = false;
            if (again->problem.empty())
                again->problem = "section " + section.name + " damaged at byte " +
                                 std::to_string(r.position) + ": " + r.problem;
            return *again;
        }
    }
    if (r.end == StreamEnd::Damaged) {
        out.complete = false;
        out.problem =
            "section " + section.name + " damaged at byte " + std::to_string(r.position) + ": " + r.problem;
        if (holderField != 0) {
            const std::size_t limit =
                members && announced >= 0
                    ? static_cast<std::size_t>(announced) -
                          std::min(out.found.size(), static_cast<std::size_t>(announced))
                    : SIZE_MAX;
            scanRecords(data, r.position, section.end, lead, members, limit, out.found);
            if (members && static_cast<std::int64_t>(out.found.size()) == announced) {
                // The list says how long it is, and every member was found.
                out.complete = true;
                out.problem.clear();
            }
        }
    }
    return out;
}

// The sections that declare the field, in file order.
std::vector<Section> sectionsDeclaring(std::string_view data, std::string_view field) {
    // Searched without the declaration's leading E0 00, a frequent pair.
    std::string needle(field);
    needle += '\0';
    std::vector<Section> out;
    std::size_t from = 2;
    while (true) {
        const std::size_t at = data.find(needle, from);
        if (at == std::string_view::npos) break;
        from = at + 1;
        if (static_cast<unsigned char>(data[at - 2]) != 0xE0 || data[at - 1] != '\0') continue;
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

}  // namespace

std::vector<Component> readHeaderDependencies(std::string_view data) {
    std::vector<Component> out;
    const std::size_t begin = data.find("\n#P_OBJECT");
    if (begin == std::string_view::npos || begin > kMaxHeaderLength) return out;
    std::size_t end = data.find("\n#END_OF_P_OBJECT", begin);
    if (end == std::string_view::npos) end = std::min(data.size(), begin + kMaxHeaderLength);

    int dependField = 0, nameField = 0, typeField = 0;
    bool pending = false;  // the last component still waits for its kind
    std::size_t pos = begin + 1;
    while (pos < end) {
        std::size_t eol = data.find('\n', pos);
        if (eol == std::string_view::npos || eol > end) eol = end;
        std::string_view line = data.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line[0] == '@') {
            // "@name number kind": a field declaration.
            const std::size_t sp = line.find(' ');
            if (sp == std::string_view::npos) continue;
            const std::string_view name = line.substr(1, sp - 1);
            const std::size_t sp2 = line.find(' ', sp + 1);
            const auto n = number(
                line.substr(sp + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp - 1));
            if (!n) continue;
            if (name == "depend" && dependField == 0)
                dependField = *n;
            else if (dependField && nameField == 0 && name == "model_name")
                nameField = *n;
            else if (dependField && typeField == 0 && name == "model_type")
                typeField = *n;
            continue;
        }
        if (nameField == 0) continue;
        // "depth field value"
        const std::size_t a = line.find(' ');
        if (a == std::string_view::npos) continue;
        const std::size_t b = line.find(' ', a + 1);
        const auto f =
            number(line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
        if (!f) continue;
        const std::string_view value = b == std::string_view::npos ? std::string_view{} : line.substr(b + 1);
        if (*f == nameField && !value.empty()) {
            out.push_back({storedTextToUtf8(value), ComponentKind::Unknown});
            pending = true;
        } else if (*f == typeField && pending) {
            if (const auto k = number(value)) out.back().kind = kindOf(*k);
            pending = false;
        }
    }
    return out;
}

void readComponents(std::string_view data, TypedModel& model) {
    model.components.clear();
    model.componentSource = ComponentSource::None;
    model.componentsComplete = true;
    model.componentsProblem.clear();
    if (!model.isAssembly()) return;

    std::vector<Component> header = readHeaderDependencies(data);
    if (!header.empty()) {
        model.componentSource = ComponentSource::TextHeader;
        model.components = std::move(header);
        return;
    }
    // Component features where the file has them, else the member list.
    for (const char* holder : {"model_ptr", "members"}) {
        const bool features = std::string_view(holder) == "model_ptr";
        bool any = false;
        for (const Section& s : sectionsDeclaring(data, holder)) {
            any = true;
            StreamComponents c = fromStream(data, s, holder, features ? "object_type" : "type");
            for (Component& comp : c.found) model.components.push_back(std::move(comp));
            if (!c.complete) {
                model.componentsComplete = false;
                if (model.componentsProblem.empty()) model.componentsProblem = c.problem;
            }
        }
        if (any) {
            model.componentSource =
                features ? ComponentSource::ComponentFeatures : ComponentSource::MemberList;
            return;
        }
    }
}

}  // namespace wurlo::typed

#include "typed/components.h"

#include <charconv>
#include <optional>
#include <string>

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

StreamComponents fromStream(std::string_view data, const Section& section, std::string_view holder,
                            std::string_view kindField) {
    StreamComponents out;
    TaggedStream stream(data, section.begin, section.end);
    int holderField = 0, kindF = 0, nameF = 0;
    bool open = false;
    bool named = false;
    const StreamResult r = stream.run([&](const StreamValue& v) {
        const std::string& name = stream.field(v.field)->name;
        if (holderField == 0) {
            if (name != holder) return true;
            holderField = v.field;
        } else if (v.field > holderField) {
            if (kindF == 0 && name == kindField) kindF = v.field;
            else if (nameF == 0 && name == "name") nameF = v.field;
        }
        if (v.field == holderField) {
            open = v.kind == ValueKind::Open;
            named = false;
            if (open) out.found.push_back({});
        } else if (open && v.field == kindF && v.kind == ValueKind::Integer) {
            out.found.back().kind = kindOf(v.integer);
        } else if (open && !named && v.field == nameF && v.kind == ValueKind::Text) {
            out.found.back().name = storedTextToUtf8(v.bytes);
            named = true;
        }
        return true;
    });
    if (r.end == StreamEnd::Damaged) {
        out.complete = false;
        out.problem = "section " + section.name + " damaged at byte " + std::to_string(r.position) + ": " + r.problem;
    }
    // A component whose name never came was cut off.
    while (!out.found.empty() && out.found.back().name.empty()) {
        out.found.pop_back();
        out.complete = false;
    }
    return out;
}

bool declares(std::string_view data, const Section& s, std::string_view field) {
    std::string needle = "\xE0";
    needle += '\0';
    needle += field;
    needle += '\0';
    return data.substr(s.begin, s.end - s.begin).find(needle) != std::string_view::npos;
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
            const auto n = number(line.substr(sp + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp - 1));
            if (!n) continue;
            if (name == "depend" && dependField == 0) dependField = *n;
            else if (dependField && nameField == 0 && name == "model_name") nameField = *n;
            else if (dependField && typeField == 0 && name == "model_type") typeField = *n;
            continue;
        }
        if (nameField == 0) continue;
        // "depth field value"
        const std::size_t a = line.find(' ');
        if (a == std::string_view::npos) continue;
        const std::size_t b = line.find(' ', a + 1);
        const auto f = number(line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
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

void readComponents(std::string_view data, const std::vector<Section>& sections, TypedModel& model) {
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
        for (const Section& s : sections) {
            if (!declares(data, s, holder)) continue;
            any = true;
            StreamComponents c = fromStream(data, s, holder, features ? "object_type" : "type");
            for (Component& comp : c.found) model.components.push_back(std::move(comp));
            if (!c.complete) {
                model.componentsComplete = false;
                if (model.componentsProblem.empty()) model.componentsProblem = c.problem;
            }
        }
        if (any) {
            model.componentSource = features ? ComponentSource::ComponentFeatures : ComponentSource::MemberList;
            return;
        }
    }
}

}  // namespace wurlo::typed

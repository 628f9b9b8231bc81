#include "typed/components.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "typed/component_records.h"
#include "typed/sections.h"
#include "typed/stream_tokens.h"

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxHeaderLength = 4 * 1024 * 1024;

std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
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
            if (const auto k = number(value)) out.back().kind = componentKindOfCode(*k);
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
    for (const RecordLayout* layout : {&kComponentFeatures, &kMemberList}) {
        bool any = false;
        for (const Section& s : sectionsDeclaring(data, layout->holder)) {
            any = true;
            SectionComponents c = readComponentRecords(data, s, *layout);
            for (Component& comp : c.found) model.components.push_back(std::move(comp));
            if (!c.complete) {
                model.componentsComplete = false;
                if (model.componentsProblem.empty()) model.componentsProblem = c.problem;
            }
        }
        if (any) {
            model.componentSource = layout == &kComponentFeatures ? ComponentSource::ComponentFeatures
                                                                  : ComponentSource::MemberList;
            return;
        }
    }
}

}  // namespace wurlo::typed

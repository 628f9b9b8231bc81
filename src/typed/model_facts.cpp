#include "typed/model_facts.h"

#include <cstdint>

#include "typed/real_code.h"
#include "typed/sections.h"
#include "typed/stream_tokens.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

// One set of mass properties: an assembly holds its own
// (assem_mass_prop_ptr) in front of the solid's, which stays empty there.
struct MassSet {
    std::optional<double> density;
    std::optional<double> averageDensity;
    std::optional<double> volume;
    std::optional<double> surfaceArea;
    std::optional<std::array<double, 3>> centreOfGravity;
};

std::optional<double> realOf(const StreamValue& v) {
    return v.kind == ValueKind::Real ? v.real : std::nullopt;
}

std::optional<MassProperties> massOf(const MassSet& set) {
    // A volume of zero is what a model whose mass properties were never
    // computed holds.
    if (!set.volume || *set.volume <= 0.0) return std::nullopt;
    MassProperties m;
    m.volume = *set.volume;
    m.surfaceArea = set.surfaceArea;
    // A part's density and average density agree; an assembly keeps only
    // the average over its components.
    if (set.density && *set.density > 0.0)
        m.density = set.density;
    else if (set.averageDensity && *set.averageDensity > 0.0)
        m.density = set.averageDensity;
    if (m.density) {
        m.mass = m.volume * *m.density;
        m.defaultDensity = *m.density == 1.0;
    }
    m.centreOfGravity = set.centreOfGravity;
    return m;
}

// No material in the mass properties: the system parameter that names one
// (the parameter table is read first).
void materialFromParameter(TypedModel& model) {
    if (!model.materialParameter.empty()) model.material = Material{model.materialParameter, std::nullopt};
}

}  // namespace

std::vector<std::optional<double>> realElements(std::string_view data, std::size_t offset, std::size_t end,
                                                std::size_t count) {
    std::vector<std::optional<double>> out;
    if (end > data.size()) end = data.size();
    std::size_t p = offset;
    if (p < end && static_cast<std::uint8_t>(data[p]) == token::kArray) {
        std::int64_t n = 0;
        const std::size_t used = readStreamInteger(data, p + 1, end, n);
        if (used == 0) return out;
        p += 1 + used;
    }
    while (out.size() < count && p < end) {
        const auto b = static_cast<std::uint8_t>(data[p]);
        if (token::isShortRepeat(b) || b == token::kRepeatN) {
            if (out.empty()) return out;
            std::int64_t times = token::isShortRepeat(b) ? token::shortRepeatCount(b) : 0;
            std::size_t used = 1;
            if (b == token::kRepeatN) {
                const std::size_t n = readStreamInteger(data, p + 1, end, times);
                if (n == 0 || times < 0) return out;
                used += n;
            }
            const std::optional<double> last = out.back();
            for (std::int64_t i = 0; i < times && out.size() < count; ++i) out.push_back(last);
            p += used;
            continue;
        }
        if (b == token::kNull) {
            out.emplace_back();
            ++p;
            continue;
        }
        const RealCode r = decodeReal(data.substr(0, end), p);
        if (r.length == 0) return out;
        out.push_back(r.value);
        p += r.length;
    }
    return out;
}

void readModelFacts(std::string_view data, TypedModel& model) {
    const auto section = findSection(data, "BasicText");
    if (!section) {
        materialFromParameter(model);
        return;
    }
    TaggedStream stream(data, section->begin, section->end);
    std::vector<MassSet> sets;
    std::optional<Material> material;
    bool inMassDensity = false;  // the material property read now is MASS_DENSITY
    std::string_view materialName;
    (void)stream.run([&](const StreamValue& v) {
        const StreamField* f = stream.field(v.field);
        if (!f) return true;
        const std::string_view name = f->name;
        if (name == "density") {
            sets.emplace_back().density = realOf(v);
        } else if (sets.empty()) {
            // Nothing of a mass set before its density.
        } else if (name == "aver_density") {
            sets.back().averageDensity = realOf(v);
        } else if (name == "volume") {
            sets.back().volume = realOf(v);
        } else if (name == "surfarea") {
            sets.back().surfaceArea = realOf(v);
        } else if (name == "cg" && v.kind == ValueKind::Array && v.integer == 3) {
            const auto xyz = realElements(data, v.offset, v.offset + v.length, 3);
            if (xyz.size() == 3 && xyz[0] && xyz[1] && xyz[2])
                sets.back().centreOfGravity = std::array<double, 3>{*xyz[0], *xyz[1], *xyz[2]};
        }
        if (name == "mat_name_ptr" && v.kind == ValueKind::Text && !v.bytes.empty()) {
            materialName = v.bytes;
        } else if (name == "name" && v.kind == ValueKind::Text) {
            inMassDensity = v.bytes == "MASS_DENSITY";
        } else if (name == "values" && inMassDensity && v.kind == ValueKind::Array && v.integer >= 1) {
            const auto values = realElements(data, v.offset, v.offset + v.length, 1);
            if (!values.empty() && values[0]) material.emplace().density = values[0];
            inMassDensity = false;
        } else if (name == "principal_sys_units" && v.kind == ValueKind::Text) {
            model.units = storedTextToUtf8(v.bytes);
        }
        return true;
    });
    for (const MassSet& set : sets) {
        if (auto mass = massOf(set)) {
            model.mass = std::move(mass);
            break;
        }
    }
    if (!materialName.empty()) {
        if (!material) material.emplace();
        material->name = storedTextToUtf8(materialName);
        model.material = std::move(material);
    } else {
        materialFromParameter(model);
    }
}

}  // namespace wurlo::typed

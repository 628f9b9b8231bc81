#pragma once

// What changed between two models (usually two versions of one model): the
// user parameters added, removed and changed, the components added, removed
// and placed a different number of times, and the facts beside them. Pure:
// it compares two typed models read before.

#include <string>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::compare {

enum class Change { Added, Removed, Changed };

// "added", "removed", "changed".
[[nodiscard]] const char* changeName(Change change);

struct ParameterChange {
    std::string name;  // as the newer model spells it (the older one for a removal)
    Change change = Change::Changed;
    std::string oldType, newType;    // typed::paramTypeName; empty where absent
    std::string oldValue, newValue;  // typed::displayValue or the raw bytes; empty where absent
};

// The facts beside the parameters that a comparison looks at.
enum class Fact { Mass, Volume, Density, Material, Units, Preview };

// "mass", "volume", "density", "material", "units", "preview".
[[nodiscard]] const char* factName(Fact fact);

struct FactChange {
    Fact fact = Fact::Mass;
    Change change = Change::Changed;
    std::string oldValue, newValue;  // as shown; empty where absent
};

struct ComponentChange {
    std::string name;
    typed::ComponentKind kind = typed::ComponentKind::Unknown;
    Change change = Change::Changed;
    int oldCount = 0;  // placements in the older model
    int newCount = 0;
};

// What a comparison looks at in one model: its user parameters in file
// order and its components with their number of placements, in order of
// first placement. Made from a typed model, or from what an index stored.
struct ModelSnapshot {
    struct Parameter {
        std::string name;
        std::string type;   // typed::paramTypeName
        std::string value;  // typed::displayValue, or the raw bytes of an undecoded value
    };
    struct Placed {
        std::string name;
        typed::ComponentKind kind = typed::ComponentKind::Unknown;
        int count = 0;
    };
    struct FactValue {
        Fact fact = Fact::Mass;
        std::string shown;     // the value as a person reads it
        std::string compared;  // what decides whether it changed (the preview: its bytes' hash)
    };
    std::vector<Parameter> parameters;
    std::vector<Placed> components;
    bool complete = true;          // the table and the component list were read whole
    std::vector<FactValue> facts;  // those the model holds, in the order of Fact
};

// The preview is compared by its bytes where the model holds them
// (ReadOptions::thumbnailBytes), else by its size.
[[nodiscard]] ModelSnapshot snapshotOf(const typed::TypedModel& model);

struct ModelComparison {
    std::vector<ParameterChange> parameters;  // in the newer model's order, removals after
    std::vector<ComponentChange> components;  // in order of first placement, removals after
    std::vector<FactChange> facts;            // in the order of Fact
    // The state of each side's reading, so that a difference that comes
    // from a damaged file is not taken for a change of the model.
    bool oldComplete = true, newComplete = true;

    [[nodiscard]] bool same() const { return parameters.empty() && components.empty() && facts.empty(); }
};

// Parameter names compare without regard to ASCII case, as the model does;
// a value compares by its type and its shown value (undecoded values by
// their bytes). Components compare by name and kind, counting repeats.
[[nodiscard]] ModelComparison compareSnapshots(const ModelSnapshot& older, const ModelSnapshot& newer);
[[nodiscard]] ModelComparison compareModels(const typed::TypedModel& older, const typed::TypedModel& newer);

}  // namespace wurlo::compare

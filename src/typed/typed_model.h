#pragma once

// What the typed reader finds in one model file: the model's own user
// parameters with their types and values, and an assembly's components.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace wurlo::typed {

enum class ParamType { String, Real, Integer, YesNo, NoValue, Unknown };

// "string", "real", "integer", "yes/no", "none", "unknown".
[[nodiscard]] const char* paramTypeName(ParamType type);

struct TypedParameter {
    // Constructed by hand: the reader makes every parameter in its list,
    // and value-initialising one would clear all of its bytes first.
    TypedParameter() {}  // NOLINT(modernize-use-equals-default)

    std::string name;  // UTF-8
    ParamType type = ParamType::Unknown;
    bool decoded = false;      // false: the value's encoding is not known; see raw
    std::string text;          // String: the value as UTF-8
    double real = 0.0;         // Real
    std::int64_t integer = 0;  // Integer; YesNo: 0 no, 1 yes
    std::string raw;           // the value's bytes as upper-case hex pairs, for undecoded values
    int typeCode = 0;          // the stored value type (51 string, 50 real, ...)
};

// The value as text: the string itself, the shortest decimal that reads back
// as the same real, the integer, "YES"/"NO", empty for none; for undecoded
// values an empty string (see raw).
[[nodiscard]] std::string displayValue(const TypedParameter& p);

// The shortest decimal that reads back as the same double.
[[nodiscard]] std::string shortestDecimal(double value);

// Six significant digits, as a person reads a value ("2.53764e-05",
// "1.6107e+06", "3242.12").
[[nodiscard]] std::string readableNumber(double value);

// What the reader reads beyond the model's own parameters and components.
struct ReadOptions {
    // Also read on to the mass property set (id -2); it costs reading the
    // sets that lie between.
    bool massProperties = false;
    // Also keep the preview picture's bytes, not only its size; a
    // compressed one is then decompressed whole.
    bool thumbnailBytes = false;
};

enum class ComponentKind { Part, Assembly, Unknown };

// "part", "assembly", "unknown".
[[nodiscard]] const char* componentKindName(ComponentKind kind);

struct Component {
    std::string name;  // UTF-8, as stored (upper case in every file seen)
    ComponentKind kind = ComponentKind::Unknown;
};

enum class ComponentSource { None, TextHeader, MemberList, ComponentFeatures };

// The model's preview picture: a JPEG, byte for byte as the file holds it
// (decompressed where the file keeps it compressed).
struct Thumbnail {
    std::string jpeg;       // empty unless asked for (ReadOptions::thumbnailBytes)
    std::size_t bytes = 0;  // the picture's length
    int width = 0;          // from the picture's frame header
    int height = 0;
};

// The mass properties the CAD system computed and saved with the model, in
// the model's own units. Values the file holds in a form not decoded are
// empty.
struct MassProperties {
    double volume = 0.0;
    std::optional<double> surfaceArea;
    std::optional<double> density;  // an assembly's: the average over its components
    std::optional<double> mass;     // volume x density
    std::optional<std::array<double, 3>> centreOfGravity;
    // The density is the default 1.0 that no one set: the "mass" is the volume.
    bool defaultDensity = false;
};

// The material assigned to a part.
struct Material {
    std::string name;               // UTF-8
    std::optional<double> density;  // its MASS_DENSITY property, where given
};

struct TypedModel {
    std::string modelType;  // PART, PART/SHEETMETAL, ASSEMBLY, ... from line 1; empty if unknown
    int release = 0;        // the number after the type in line 1; 0 if unknown
    [[nodiscard]] bool isAssembly() const { return modelType.rfind("ASSEMBLY", 0) == 0; }

    bool tableFound = false;  // the parameter table was found
    bool complete = false;    // every record of the model's own set was read
    // Why the table is incomplete: Damaged where the bytes say so (cut,
    // overwritten), NotFound where the file holds no table to read; the
    // parameters read before it stay.
    std::optional<Error> problem;

    std::vector<TypedParameter> parameters;      // active user parameters, in file order
    std::vector<TypedParameter> massProperties;  // the mass property set, where present and asked for

    std::optional<Thumbnail> thumbnail;  // absent where the file holds no whole picture
    std::optional<MassProperties> mass;  // absent where the file holds no computed values
    std::optional<Material> material;    // absent where none is assigned
    std::string materialParameter;       // the system parameter PTC_MATERIAL_NAME; empty if absent
    std::string units;                   // the principal unit system's name; empty if not given

    ComponentSource componentSource = ComponentSource::None;
    bool componentsComplete = true;
    std::optional<Error> componentsProblem;  // why the list may be incomplete (Damaged)
    std::vector<Component> components;       // in file order
    // Components that the file places (a component feature, or the
    // dependency table) but that the solid's member list does not hold:
    // suppressed, or left out of the representation that was saved; the
    // file does not say which. They are not in `components`.
    std::vector<Component> componentsNotInSolid;
};

}  // namespace wurlo::typed

#include "typed/typed_model.h"

#include <charconv>
#include <cstdio>

namespace wurlo::typed {

const char* paramTypeName(ParamType type) {
    switch (type) {
        case ParamType::String:
            return "string";
        case ParamType::Real:
            return "real";
        case ParamType::Integer:
            return "integer";
        case ParamType::YesNo:
            return "yes/no";
        case ParamType::NoValue:
            return "none";
        case ParamType::Unknown:
            break;
    }
    return "unknown";
}

const char* componentKindName(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Part:
            return "part";
        case ComponentKind::Assembly:
            return "assembly";
        case ComponentKind::Unknown:
            break;
    }
    return "unknown";
}

std::string shortestDecimal(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string readableNumber(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

std::string displayValue(const TypedParameter& p) {
    if (!p.decoded) return {};
    switch (p.type) {
        case ParamType::String:
            return p.text;
        case ParamType::Real:
            return shortestDecimal(p.real);
        case ParamType::Integer:
            return std::to_string(p.integer);
        case ParamType::YesNo:
            return p.integer != 0 ? "YES" : "NO";
        case ParamType::NoValue:
        case ParamType::Unknown:
            break;
    }
    return {};
}

}  // namespace wurlo::typed

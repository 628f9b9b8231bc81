#include "rules/checked_model.h"

#include "text/name_match.h"

namespace wurlo::rules {

CheckedParameter checkedParameter(std::string name, std::string type, std::string value,
                                  std::optional<double> number) {
    std::string key = foldAsciiCase(name);
    return {std::move(name), std::move(key), std::move(type), std::move(value), number};
}

}  // namespace wurlo::rules

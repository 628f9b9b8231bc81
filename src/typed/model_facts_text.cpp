#include "typed/model_facts_text.h"

#include "typed/typed_tables.h"

namespace wurlo::typed {

std::vector<std::pair<std::string, std::string>> modelFactLines(const TypedModel& model) {
    std::string mass = "nicht berechnet";
    if (model.mass) {
        const MassProperties& m = *model.mass;
        mass = m.mass ? readableNumber(*m.mass) : std::string("unbekannt");
        mass += " (Volumen " + readableNumber(m.volume) + ", ";
        if (m.defaultDensity)
            mass += std::string(kDensityNotSet) + ": die Masse ist das Volumen";
        else
            mass += "Dichte " + (m.density ? readableNumber(*m.density) : std::string("nicht lesbar"));
        mass += ")";
    }
    std::string material = "keiner";
    if (model.material) {
        material = model.material->name;
        if (model.material->density) material += " (Dichte " + readableNumber(*model.material->density) + ")";
    }
    return {{"Masse", mass},
            {"Werkstoff", material},
            {"Einheiten", model.units.empty() ? std::string("nicht angegeben") : model.units}};
}

}  // namespace wurlo::typed

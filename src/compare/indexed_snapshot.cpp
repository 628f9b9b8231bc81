#include "compare/indexed_snapshot.h"

#include <algorithm>
#include <limits>

namespace wurlo::compare {

ModelSnapshot snapshotOf(const index::IndexedFile& file) {
    ModelSnapshot out;
    out.complete = file.complete;
    for (const index::IndexedParameter& p : file.parameters)
        out.parameters.push_back({p.name, p.type, p.value});
    for (const index::IndexedComponent& c : file.components) {
        const typed::ComponentKind kind = c.kind == "assembly" ? typed::ComponentKind::Assembly
                                          : c.kind == "part"   ? typed::ComponentKind::Part
                                                               : typed::ComponentKind::Unknown;
        const auto count =
            static_cast<int>(std::clamp<int64_t>(c.quantity, 0, std::numeric_limits<int>::max()));
        out.components.push_back({c.name, kind, count});
    }
    return out;
}

}  // namespace wurlo::compare

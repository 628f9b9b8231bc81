#include "cli/line_text.h"

#include "text/visible_text.h"

namespace wurlo::cli {

std::string lineText(std::string_view text) {
    return visibleText(text);
}

}  // namespace wurlo::cli

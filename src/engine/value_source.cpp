#include "engine/value_source.h"

namespace wurlo {

const char* valueSourceSetting(ValueSource source) {
    return source == ValueSource::Table ? "Tabelle" : "Text";
}

ValueSource valueSourceFromSetting(std::string_view text) {
    constexpr std::string_view textChoice = "text";
    if (text.size() != textChoice.size()) return kDefaultValueSource;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != textChoice[i]) return kDefaultValueSource;
    }
    return ValueSource::Text;
}

}  // namespace wurlo

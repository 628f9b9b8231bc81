#pragma once

// One condition of a value question, as a person writes it: a parameter
// or a fact of the model, a sign and a value. NAME=VALUE is equal (numbers
// as numbers), NAME~TEXT contains TEXT in any case, and NAME<N, NAME<=N,
// NAME>N, NAME>=N compare numbers. Parameter names compare without regard
// to ASCII case. The facts the index keeps beside the parameters are named
// "model.mass", "model.volume", "model.density" (numbers) and
// "model.material", "model.units" (texts); no parameter name holds a dot.

#include <optional>
#include <string>

namespace wurlo::index {

enum class ValueTest { Equal, Contains, Below, AtMost, Above, AtLeast };

// A stored fact a condition may name in place of a parameter.
enum class ModelFact { Mass, Volume, Density, Material, Units };

struct ValueCondition {
    std::string name;
    ValueTest test = ValueTest::Equal;
    std::string value;
    std::optional<ModelFact> fact;  // set where the name is a fact's
    std::optional<double> number;   // the value as a number, where it reads as one
};

// The condition, or nullopt where the text is none (see conditionProblem).
[[nodiscard]] std::optional<ValueCondition> parseValueCondition(const std::string& text);

// Why the text is no condition, in English; empty for a condition.
[[nodiscard]] std::string conditionProblem(const std::string& text);

// The files table's column of a fact.
[[nodiscard]] const char* factColumn(ModelFact fact);

// The fact of a name ("model.mass", in any case); nullopt for another.
[[nodiscard]] std::optional<ModelFact> factNamed(const std::string& name);

// A number as the question's text gives it: finite, the whole text.
[[nodiscard]] std::optional<double> numberOfText(const std::string& text);

}  // namespace wurlo::index

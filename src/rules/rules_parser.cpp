#include "rules/rules_parser.h"

#include <re2/re2.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

#include "bom/component_file.h"
#include "rules/number_text.h"
#include "text/name_match.h"
#include "text/utf8.h"

namespace wurlo::rules {
namespace {

// RE2 keeps a compiled expression within this much memory; a larger one is
// refused when the rules are read, never while files are checked.
constexpr int64_t kRegexMemory = 8 << 20;

struct Token {
    std::string text;
    bool quoted = false;  // held a quote: never a keyword, a comma or "--"
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line split into tokens: runs of characters between blanks, where a
// part in double quotes may hold blanks, commas and "--" (and "" stands for
// a quote); an unquoted comma is a token of its own. An unquoted "--"
// token ends the tokens: the rest of the line is the message.
struct SplitLine {
    std::vector<Token> tokens;
    std::optional<std::string> message;
    std::string beforeMessage;  // the line up to the message, trimmed
};

Result<SplitLine> splitLine(std::string_view line) {
    SplitLine out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        Token token;
        if (line[i] == ',') {
            out.tokens.push_back({",", false});
            ++i;
            continue;
        }
        while (i < line.size() && !isBlank(line[i]) && line[i] != ',') {
            if (line[i] == '"') {
                token.quoted = true;
                ++i;
                for (;;) {
                    if (i >= line.size()) return Error(ErrorKind::Damaged, "a quote is not closed");
                    if (line[i] == '"') {
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            token.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    token.text += line[i++];
                }
                continue;
            }
            token.text += line[i++];
        }
        if (!token.quoted && token.text == "--") {
            out.beforeMessage = std::string(trimmed(line.substr(0, start)));
            out.message = std::string(trimmed(line.substr(i)));
            return out;
        }
        out.tokens.push_back(std::move(token));
    }
    out.beforeMessage = std::string(trimmed(line));
    return out;
}

bool isWord(const Token& t, std::string_view word) {
    return !t.quoted && t.text == word;
}

Error problem(std::string text) {
    return Error(ErrorKind::Damaged, std::move(text));
}

// A whole number, or nullopt.
std::optional<int> wholeNumber(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// The values after a term or check: one token, then more after commas.
Result<std::vector<std::string>> commaList(const std::vector<Token>& tokens, std::size_t& at,
                                           const std::string& what) {
    std::vector<std::string> values;
    for (;;) {
        if (at >= tokens.size() || isWord(tokens[at], ","))
            return problem(what + " needs a value after each comma");
        values.push_back(tokens[at++].text);
        if (at >= tokens.size() || !isWord(tokens[at], ",")) return values;
        ++at;
    }
}

Status parseRelease(std::string_view text, Selector& s) {
    const std::size_t dots = text.find("..");
    std::string_view low = text;
    std::string_view high = text;
    if (dots != std::string_view::npos) {
        low = text.substr(0, dots);
        high = text.substr(dots + 2);
    }
    const std::optional<int> lowNumber = low.empty() ? std::nullopt : wholeNumber(low);
    const std::optional<int> highNumber = high.empty() ? std::nullopt : wholeNumber(high);
    if ((!low.empty() && !lowNumber) || (!high.empty() && !highNumber) || (low.empty() && high.empty()))
        return problem("release= needs N, LOW..HIGH, LOW.. or ..HIGH with whole numbers, not \"" +
                       std::string(text) + "\"");
    if (lowNumber && highNumber && *lowNumber > *highNumber)
        return problem("release= has its low end above its high end");
    s.releaseLow = lowNumber;
    s.releaseHigh = highNumber;
    return {};
}

Result<Selector> parseSection(std::string_view inside) {
    Result<SplitLine> split = splitLine(inside);
    if (!split) return split.error();
    if (split->message) return problem("a section line takes no \"--\" message");
    const std::vector<Token>& tokens = split->tokens;
    if (tokens.empty()) return problem("an empty section [ ]; write [all] for every file");
    Selector s;
    bool kindGiven = false;
    bool parts = false;
    bool assemblies = false;
    for (std::size_t at = 0; at < tokens.size();) {
        const Token& t = tokens[at++];
        if (isWord(t, "all")) {
            if (tokens.size() != 1) return problem("[all] takes no other condition");
            return s;
        }
        if (isWord(t, "part") || isWord(t, "parts")) {
            kindGiven = parts = true;
            continue;
        }
        if (isWord(t, "assembly") || isWord(t, "assemblies")) {
            kindGiven = assemblies = true;
            continue;
        }
        const std::size_t equals = t.text.find('=');
        const std::string key = equals == std::string::npos ? t.text : t.text.substr(0, equals);
        if (equals == std::string::npos || (key != "name" && key != "folder" && key != "release"))
            return problem("a section takes part, assembly, name=, folder=, release= or all, not \"" +
                           t.text + "\"");
        std::vector<Token> rest{{t.text.substr(equals + 1), t.quoted}};
        if (rest.front().text.empty()) return problem(key + "= needs a value");
        while (at + 1 < tokens.size() && isWord(tokens[at], ",")) {
            rest.push_back(tokens[at]);
            rest.push_back(tokens[at + 1]);
            at += 2;
        }
        if (at < tokens.size() && isWord(tokens[at], ","))
            return problem(key + "= needs a value after each comma");
        std::size_t from = 0;
        Result<std::vector<std::string>> values = commaList(rest, from, key + "=");
        if (!values) return values.error();
        if (key == "release") {
            if (values->size() != 1) return problem("release= takes one range");
            if (Status r = parseRelease(values->front(), s); !r) return r.error();
        } else {
            std::vector<std::string>& into = key == "name" ? s.namePatterns : s.folderPatterns;
            for (std::string& v : *values) {
                for (char& c : v)
                    if (c == '\\') c = '/';
                while (v.size() > 1 && v.back() == '/') v.pop_back();
                into.push_back(std::move(v));
            }
        }
    }
    if (kindGiven) {
        s.parts = parts;
        s.assemblies = assemblies;
    }
    return s;
}

// The wildcard pattern as an anchored expression: "*" any run, "?" one
// character, everything else itself.
std::string wildcardExpression(std::string_view pattern) {
    std::string out = "(?s)";
    std::string literal;
    auto flush = [&] {
        out += RE2::QuoteMeta(literal);
        literal.clear();
    };
    for (char c : pattern) {
        if (c == '*' || c == '?') {
            flush();
            out += c == '*' ? ".*" : ".";
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

Result<std::shared_ptr<const RE2>> compile(const std::string& expression, bool anyCase) {
    RE2::Options options;
    options.set_log_errors(false);
    options.set_case_sensitive(!anyCase);
    options.set_max_mem(kRegexMemory);
    auto re = std::make_shared<const RE2>(expression, options);
    if (!re->ok())
        return problem("the regular expression \"" + expression + "\" is not valid: " + re->error());
    return std::shared_ptr<const RE2>(std::move(re));
}

struct CheckWord {
    const char* word;
    Check check;
    bool negated;
};

constexpr CheckWord kCheckWords[] = {
    {"present", Check::Present, false},
    {"absent", Check::Absent, false},
    {"not-empty", Check::NotEmpty, false},
    {"is", Check::IsType, false},
    {"=", Check::Equals, false},
    {"!=", Check::Equals, true},
    {"one-of", Check::OneOf, false},
    {"not-one-of", Check::OneOf, true},
    {"<", Check::Less, false},
    {"<=", Check::LessEqual, false},
    {">", Check::Greater, false},
    {">=", Check::GreaterEqual, false},
    {"in", Check::InRange, false},
    {"like", Check::Like, false},
    {"not-like", Check::Like, true},
    {"matches", Check::Matches, false},
    {"not-matches", Check::Matches, true},
    {"not-default", Check::NotDefault, false},
    {"found", Check::Found, false},
};

bool isNumeric(Check c) {
    return c == Check::Less || c == Check::LessEqual || c == Check::Greater || c == Check::GreaterEqual ||
           c == Check::InRange;
}

bool isTextual(Check c) {
    return c == Check::Equals || c == Check::OneOf || c == Check::Like || c == Check::Matches;
}

// Whether the subject takes the check; the message says what it takes.
std::string allowedFor(Subject subject, Check check) {
    const bool presence = check == Check::Present || check == Check::Absent;
    switch (subject) {
        case Subject::Parameter:
            if (check == Check::NotDefault || check == Check::Found)
                return "a parameter takes no " + std::string(check == Check::Found ? "found" : "not-default");
            return {};
        case Subject::Mass:
        case Subject::Density:
            if (presence || isNumeric(check) || check == Check::Equals ||
                (check == Check::NotDefault && subject == Subject::Density))
                return {};
            return subject == Subject::Mass
                       ? "model.mass takes present, absent, =, !=, <, <=, >, >= or in"
                       : "model.density takes present, absent, not-default, =, !=, <, <=, >, >= or in";
        case Subject::Material:
        case Subject::Units:
            if (presence || check == Check::NotEmpty || isTextual(check)) return {};
            return std::string(subject == Subject::Material ? "model.material" : "model.units") +
                   " takes present, absent, not-empty, =, !=, one-of, not-one-of, like, not-like, matches or "
                   "not-matches";
        case Subject::Preview:
        case Subject::Component:
            if (presence) return {};
            return std::string(subject == Subject::Preview ? "model.preview" : "model.component") +
                   " takes present or absent";
        case Subject::Components:
            if (check == Check::Found) return {};
            return "model.components takes found";
    }
    return {};
}

struct SubjectWord {
    const char* word;
    Subject subject;
};

constexpr SubjectWord kFacts[] = {
    {"model.mass", Subject::Mass},
    {"model.density", Subject::Density},
    {"model.material", Subject::Material},
    {"model.units", Subject::Units},
    {"model.preview", Subject::Preview},
    {"model.component", Subject::Component},
    {"model.components", Subject::Components},
};

Status parseArguments(const std::vector<Token>& tokens, std::size_t at, Rule& rule) {
    const std::string checkWord = tokens[at - 1].text;
    std::size_t end = tokens.size();
    if (end > at && isWord(tokens[end - 1], "any-case")) {
        if (!isTextual(rule.check)) return problem("any-case goes with =, !=, one-of, like and matches");
        rule.anyCase = true;
        --end;
    }
    const std::vector<Token> args(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                                  tokens.begin() + static_cast<std::ptrdiff_t>(end));
    auto exactly = [&](std::size_t n, const std::string& what) -> Status {
        if (args.size() != n) return problem(checkWord + " takes " + what);
        return {};
    };
    switch (rule.check) {
        case Check::Present:
        case Check::Absent:
        case Check::NotEmpty:
        case Check::NotDefault:
        case Check::Found:
            return exactly(0, "nothing after it");
        case Check::IsType: {
            if (Status s = exactly(1, "one of string, number, integer, yes/no"); !s) return s;
            const std::string& t = args.front().text;
            if (t == "string")
                rule.type = ValueType::String;
            else if (t == "number")
                rule.type = ValueType::Number;
            else if (t == "integer")
                rule.type = ValueType::Integer;
            else if (t == "yes/no")
                rule.type = ValueType::YesNo;
            else
                return problem("is takes string, number, integer or yes/no, not \"" + t + "\"");
            return {};
        }
        case Check::Equals:
            if (Status s = exactly(1, "one value (quote a value with blanks)"); !s) return s;
            rule.values.push_back(args.front().text);
            return {};
        case Check::OneOf: {
            std::size_t from = 0;
            if (args.empty()) return problem(checkWord + " needs values separated by commas");
            Result<std::vector<std::string>> values = commaList(args, from, checkWord);
            if (!values) return values.error();
            if (from != args.size())
                return problem(checkWord + " takes values separated by commas (quote a value with blanks)");
            rule.values = std::move(*values);
            return {};
        }
        case Check::Less:
        case Check::LessEqual:
        case Check::Greater:
        case Check::GreaterEqual: {
            if (Status s = exactly(1, "one number"); !s) return s;
            const std::optional<double> n = parseNumber(args.front().text);
            if (!n) return problem(checkWord + " takes a number, not \"" + args.front().text + "\"");
            rule.number = *n;
            return {};
        }
        case Check::InRange: {
            std::string range;
            for (const Token& t : args) range += t.text;
            const std::size_t dots = range.find("..");
            const std::optional<double> low =
                dots == std::string::npos ? std::nullopt : parseNumber(range.substr(0, dots));
            const std::optional<double> high =
                dots == std::string::npos ? std::nullopt : parseNumber(range.substr(dots + 2));
            if (!low || !high) return problem("in takes LOW .. HIGH with numbers, not \"" + range + "\"");
            if (*low > *high) return problem("in has its low end above its high end");
            rule.low = *low;
            rule.high = *high;
            return {};
        }
        case Check::Like:
        case Check::Matches: {
            if (Status s = exactly(1, rule.check == Check::Like ? "one pattern" : "one regular expression");
                !s)
                return s;
            rule.values.push_back(args.front().text);
            Result<std::shared_ptr<const RE2>> re =
                compile(rule.check == Check::Like ? wildcardExpression(args.front().text) : args.front().text,
                        rule.anyCase);
            if (!re) return re.error();
            rule.regex = std::move(*re);
            return {};
        }
    }
    return {};
}

Result<Rule> parseRule(const SplitLine& line) {
    const std::vector<Token>& tokens = line.tokens;
    Rule rule;
    if (isWord(tokens[0], "error"))
        rule.severity = Severity::Error;
    else if (isWord(tokens[0], "warning"))
        rule.severity = Severity::Warning;
    else
        return problem("a rule starts with error or warning, not \"" + tokens[0].text + "\"");
    if (tokens.size() < 3)
        return problem("a rule needs what it looks at and a check, as in: error BENENNUNG present");
    std::size_t at = 1;
    const Token& subject = tokens[at++];
    bool fact = false;
    for (const SubjectWord& f : kFacts) {
        if (isWord(subject, f.word)) {
            rule.subject = f.subject;
            fact = true;
        }
    }
    if (!fact && !subject.quoted && subject.text.rfind("model.", 0) == 0)
        return problem("\"" + subject.text +
                       "\" is none of model.mass, model.density, model.material, model.units, model.preview, "
                       "model.component, model.components");
    if (!fact && (subject.text.empty() || isWord(subject, ",")))
        return problem("a rule needs a parameter name after its severity");
    if (!fact) rule.name = subject.text;
    if (rule.subject == Subject::Component) {
        if (at >= tokens.size() || isWord(tokens[at], ","))
            return problem("model.component needs a component name or pattern");
        rule.name = tokens[at++].text;
    }
    if (at >= tokens.size()) return problem("the rule has no check (present, absent, =, one-of, ...)");
    const Token& word = tokens[at++];
    bool known = false;
    for (const CheckWord& c : kCheckWords) {
        if (isWord(word, c.word)) {
            rule.check = c.check;
            rule.negated = c.negated;
            known = true;
        }
    }
    if (!known) return problem("\"" + word.text + "\" is not a check; see the list in docs/RULES.md");
    if (std::string why = allowedFor(rule.subject, rule.check); !why.empty()) return problem(why);
    if (Status s = parseArguments(tokens, at, rule); !s) return s.error();
    if (rule.subject == Subject::Parameter) rule.key = foldAsciiCase(rule.name);
    if (rule.check == Check::Equals || rule.check == Check::OneOf) {
        for (const std::string& v : rule.values) {
            rule.valueNumbers.push_back(parseNumber(v));
            rule.foldedValues.push_back(rule.anyCase ? bom::foldName(v) : std::string());
        }
    }
    rule.text = line.beforeMessage;
    rule.message = line.message.value_or("");
    return rule;
}

// The next line without its line end, from `at` on; `at` moves past it.
std::string_view nextLine(std::string_view text, std::size_t& at) {
    const std::size_t end = text.find('\n', at);
    std::string_view line =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

Status checkCharacters(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
                return problem("a control character (byte " + std::to_string(byte) + ") at column " +
                               std::to_string(i + 1));
            ++i;
            continue;
        }
        const std::size_t length = validUtf8SequenceAt(line, i);
        if (length == 0) return problem("the text is not UTF-8 at column " + std::to_string(i + 1));
        i += length;
    }
    return {};
}

}  // namespace

Result<RuleSet> parseRules(std::string_view text, const std::string& source) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    RuleSet set;
    set.selectors.push_back({});
    std::size_t current = 0;
    std::size_t patterns = 0;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        const std::string_view raw = nextLine(text, at);
        auto failed = [&](const Error& e) {
            return Error(ErrorKind::Damaged, source + ":" + std::to_string(number) + ": " + e.message());
        };
        if (Status s = checkCharacters(raw); !s) return failed(s.error());
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return failed(problem("a section line ends with \"]\""));
            Result<Selector> selector = parseSection(line.substr(1, line.size() - 2));
            if (!selector) return failed(selector.error());
            set.selectors.push_back(std::move(*selector));
            current = set.selectors.size() - 1;
            continue;
        }
        Result<SplitLine> split = splitLine(line);
        if (!split) return failed(split.error());
        if (split->tokens.empty()) return failed(problem("a message with no rule before its \"--\""));
        if (set.rules.size() == kMostRules)
            return failed(problem("more than " + std::to_string(kMostRules) + " rules in one file"));
        Result<Rule> rule = parseRule(*split);
        if (!rule) return failed(rule.error());
        if (rule->regex && ++patterns > kMostPatterns)
            return failed(problem("more than " + std::to_string(kMostPatterns) +
                                  " patterns (like, matches) in one file"));
        rule->line = number;
        rule->selector = current;
        if (rule->subject == Subject::Parameter) {
            const auto known = std::find(set.keys.begin(), set.keys.end(), rule->key);
            rule->keyIndex = static_cast<std::size_t>(known - set.keys.begin());
            if (known == set.keys.end()) set.keys.push_back(rule->key);
        }
        set.rules.push_back(std::move(*rule));
    }
    return set;
}

Result<RuleSet> readRulesFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        const int errnum = ec.value();
        return Error::fromErrno(errnum, "cannot read rules file \"" + name + "\": " + ec.message());
    }
    if (size > kMostRulesFileBytes)
        return Error(ErrorKind::Refused, "rules file \"" + name + "\" is larger than " +
                                             std::to_string(kMostRulesFileBytes >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size)))
        return Error(ErrorKind::ReadFailed, "cannot read rules file \"" + name + "\"");
    return parseRules(text, name);
}

}  // namespace wurlo::rules

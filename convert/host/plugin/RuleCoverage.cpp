// RuleCoverage: the names under the rules and their rules.
#include "plugin/RuleCoverage.h"

#include <algorithm>

#include "names/JdkNames.h"

namespace host {

namespace {

bool underRules(const std::string& text, const RuleSet& rules) {
    return containsAnyPackage(text, rules.keywords);
}

// Class kinds go to the Classes section and member kinds to Members; every other kind is looked up
// under Methods. useKindOf below must keep the same grouping.
const char* sectionOf(int kind) {
    switch (kind) {
    case kKindClassRef:
    case kKindClass:
        return "Classes";
    case kKindMember:
    case kKindOwnMember:
        return "Members";
    default:
        return "Methods";
    }
}

UseKind useKindOf(int kind) {
    switch (kind) {
    case kKindClassRef:
    case kKindClass:
        return UseKind::kClass;
    case kKindMember:
    case kKindOwnMember:
        return UseKind::kMember;
    default:
        return UseKind::kMethod;
    }
}

// The qualifier the plug-in gathers before a name: the class and package
// names joined by dots right before it ("net.olddb.", "OldTypes.").
std::string qualifierBefore(const std::vector<Leaf>& leaves, size_t at) {
    // Walks back over ". name" pairs while the name is a class reference or a package name. For
    // net . olddb . Session at Session this gives "net.olddb."; a variable or call before the dot
    // stops it.
    std::string prefix;
    while (at >= 2 && leaves[at - 1].text == "." &&
           (leaves[at - 2].kind == kKindClassRef || leaves[at - 2].kind == kKindName)) {
        prefix = leaves[at - 2].text + "." + prefix;
        at -= 2;
    }
    return prefix;
}

// A class name that qualifies the name after it (OldTypes in
// OldTypes.VARCHAR2): the plug-in looks the whole up, not the class alone.
bool isQualifier(const std::vector<Leaf>& leaves, size_t at) {
    // A class reference counts as a qualifier only when a "." and a class, member or method leaf
    // follow, and then it gets no use of its own.
    if (leaves[at].kind != kKindClassRef || at + 2 >= leaves.size() || leaves[at + 1].text != ".")
        return false;
    int next = leaves[at + 2].kind;
    return next == kKindClassRef || next == kKindMember || next == kKindOwnMember ||
           next == kKindMethod;
}

bool isDottedNameChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
}

// The dotted class name around a keyword in a string literal's text, as the
// plug-in finds it; empty when none.
std::string classInLiteral(const std::string& text, const RuleSet& rules) {
    // Keywords are tried in the rules' order, and the first keyword that stands as a whole dotted
    // segment decides. It is then widened over letters, digits, "_", "$" and "." on both sides:
    // "jdbc:olddb" does not match olddb, while "net.olddb.Driver" gives the whole name.
    for (const std::string& keyword : rules.keywords) {
        for (size_t at = text.find(keyword); at != std::string::npos;
             at = text.find(keyword, at + 1)) {
            size_t end = at + keyword.size();
            bool before = at == 0 || text[at - 1] == '.';
            bool after = end >= text.size() - 1 || text[end] == '.';
            if (!before || !after) continue;
            while (end < text.size() && isDottedNameChar(text[end])) ++end;
            size_t start = at;
            while (start > 0 && isDottedNameChar(text[start - 1])) --start;
            if (end > start) return text.substr(start, end - start);
        }
    }
    return std::string();
}

// Leaves that import statements hold: the plug-in converts those whole.
std::vector<bool> importLeaves(const JavaSource& source, const std::vector<Step>& steps,
                               const RuleSet& rules, std::vector<NameUse>& uses) {
    const std::vector<Leaf>& leaves = source.leaves();
    // Every leaf of an import is masked, including imports the rules do not concern, so
    // findRuleUses never counts their names as class uses.
    std::vector<bool> inImport(leaves.size(), false);
    for (const Step& step : steps) {
        for (const Statement& statement : step.statements) {
            if (statement.kind != kStmtImportDecl) continue;
            std::string code;
            // The import is rebuilt without comments, "import", "static" and ";": "import static
            // net.olddb.Types.*;" gives "net.olddb.Types.*", the key for the Imports section.
            for (size_t i = statement.first; i < statement.last; ++i) {
                inImport[i] = true;
                const std::string& text = leaves[i].text;
                if (!leaves[i].comment && text != "import" && text != "static" && text != ";")
                    code += text;
            }
            if (!underRules(code, rules)) continue;
            NameUse use;
            use.kind = UseKind::kImport;
            use.name = use.key = code;
            use.line = leaves[statement.first].line;
            use.leaf = statement.first;
            use.rule = rules.find("Imports", code);
            uses.push_back(use);
        }
    }
    return inImport;
}

// Digits do not join, so a word rule still matches "ROWNUM" inside "ROWNUM1".
bool joinsWord(char c) {
    return c == '.' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// word as the plug-in's word rules find it: not joined to a letter, "_" or
// "." on either side.
bool holdsRuleWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        size_t end = at + word.size();
        // A match counts only when neither neighbour joins a word. "T.ROWNUM" does not hold
        // ROWNUM; "select ROWNUM from" does.
        if ((at == 0 || !joinsWord(text[at - 1])) && (end == text.size() || !joinsWord(text[end])))
            return true;
    }
    return false;
}

void addWords(const std::vector<Leaf>& leaves, size_t at, const RuleSet& rules,
              std::vector<NameUse>& uses) {
    // rules.words lists only the first entry of each src (see PluginReading::store), so a repeated
    // word rule adds no second use.
    for (size_t index : rules.words) {
        const RuleEntry& entry = rules.entries[index];
        if (!holdsRuleWord(leaves[at].text, entry.src)) continue;
        NameUse use;
        use.kind = UseKind::kWord;
        use.name = use.key = entry.src;
        use.line = leaves[at].line;
        use.leaf = at;
        use.rule = &entry;
        uses.push_back(use);
    }
}

void addDriver(const std::vector<Leaf>& leaves, size_t at, const RuleSet& rules,
               std::vector<NameUse>& uses) {
    const Leaf& leaf = leaves[at];
    // Only a literal that is the first argument of a call named forName or getConnection is read.
    // The caller has checked that the text has at least its two quotes, which substr then strips.
    if (at < 2 || leaves[at - 1].text != "(" || leaves[at - 2].kind != kKindMethod ||
        (leaves[at - 2].text != "forName" && leaves[at - 2].text != "getConnection"))
        return;
    std::string name = classInLiteral(leaf.text.substr(1, leaf.text.size() - 2), rules);
    if (name.empty()) return;
    NameUse use;
    use.kind = UseKind::kDriver;
    use.name = use.key = name;
    use.line = leaf.line;
    use.leaf = at;
    use.rule = rules.find("Classes", name);
    uses.push_back(use);
}

// Whether one of an import rule's replacements (joined by ", ") imports a
// class of the simple name: then the name, left as written, means it.
bool importsSimpleName(const std::string& changes, const std::string& simple) {
    std::string ending = "." + simple;
    size_t start = 0;
    // Splits the joined replacements on ", "; after the last piece start becomes size + 2, which
    // ends the loop. For "a.b.Conn, a.b.Stmt", the simple name "Stmt" matches by its ".Stmt"
    // ending.
    while (start <= changes.size()) {
        size_t end = changes.find(", ", start);
        if (end == std::string::npos) end = changes.size();
        std::string change = changes.substr(start, end - start);
        if (change == simple ||
            (change.size() > ending.size() &&
             change.compare(change.size() - ending.size(), ending.size(), ending) == 0))
            return true;
        start = end + 2;
    }
    return false;
}

// Whether an import that the rules convert brought the class name in, so
// that the name left as written may no longer mean it: its single-type
// import replaced by imports of other names, or an on-demand import of its
// package or outer class (whether the new package has a class of that name
// is unknown).
bool importConverted(const std::vector<NameUse>& uses, const std::string& name) {
    // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is the simple name.
    std::string simple = name.substr(name.rfind('.') + 1);
    for (const NameUse& use : uses) {
        if (use.kind != UseKind::kImport || use.rule == nullptr) continue;
        const std::string& code = use.name;
        // A single-type import of exactly this name is converted, and its replacements import
        // nothing of the same simple name.
        if (code == name) {
            if (!importsSimpleName(use.rule->to, simple)) return true;
            continue;
        }
        if (code.size() < 2 || code.compare(code.size() - 2, 2, ".*") != 0) continue;
        // prefix keeps the import's trailing ".", and the name must have no further dot after it:
        // "net.olddb.*" covers "net.olddb.Session" but not "net.olddb.sub.Session".
        size_t prefix = code.size() - 1;
        if (name.size() > prefix && name.compare(0, prefix, code, 0, prefix) == 0 &&
            name.find('.', prefix) == std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

const char* useKindName(UseKind kind) {
    switch (kind) {
    case UseKind::kImport:
        return "import";
    case UseKind::kClass:
        return "class";
    case UseKind::kMember:
        return "member";
    case UseKind::kMethod:
        return "method";
    case UseKind::kDriver:
        return "driver";
    case UseKind::kWord:
        return "word";
    }
    return "name";
}

std::vector<NameUse> findRuleUses(const JavaSource& source, const std::vector<Step>& steps,
                                  const RuleSet& rules) {
    std::vector<NameUse> uses;
    const std::vector<Leaf>& leaves = source.leaves();
    // Import uses are collected before the leaf loop, and the pass after the loop checks each
    // class use against all of them.
    std::vector<bool> inImport = importLeaves(source, steps, rules, uses);
    for (size_t i = 0; i < leaves.size(); ++i) {
        const Leaf& leaf = leaves[i];
        if (inImport[i] || leaf.comment) continue;
        if (leaf.kind == kKindString && leaf.text.size() >= 2) {
            addDriver(leaves, i, rules, uses);
            addWords(leaves, i, rules, uses);
            continue;
        }
        bool named = leaf.kind == kKindClassRef || leaf.kind == kKindMember ||
                     leaf.kind == kKindOwnMember || leaf.kind == kKindMethod ||
                     leaf.kind == kKindClass;
        if (!named || !underRules(leaf.qualified, rules) || isQualifier(leaves, i)) continue;
        NameUse use;
        use.kind = useKindOf(leaf.kind);
        use.name = leaf.qualified;
        // A standalone class name (kKindClass) is matched by its text alone; other names get the
        // dotted qualifier written before them, like "OldTypes.VARCHAR2".
        std::string prefix = leaf.kind == kKindClass ? std::string() : qualifierBefore(leaves, i);
        use.key = prefix + leaf.text;
        use.line = leaf.line;
        use.leaf = i;
        // A standalone class name with no rule is left as written unless an import converted it,
        // which the pass below checks.
        use.keptWithoutRule = leaf.kind == kKindClass;
        use.rule = rules.find(sectionOf(leaf.kind), use.key);
        // If the qualified key has no rule, the name without its qualifier is tried;
        // droppedQualifiers later finds uses matched this way.
        if (use.rule == nullptr && !prefix.empty())
            use.rule = rules.find(sectionOf(leaf.kind), leaf.text);
        if (leaf.kind == kKindMethod) use.arity = source.callArity(leaf.startByte, leaf.endByte);
        uses.push_back(use);
    }
    for (NameUse& use : uses) {
        if (use.keptWithoutRule && use.rule == nullptr && importConverted(uses, use.name))
            use.keptWithoutRule = false;
    }
    // Import uses carry their statement's first leaf, so a stable sort by leaf puts every use in
    // source order.
    std::stable_sort(uses.begin(), uses.end(),
                     [](const NameUse& a, const NameUse& b) { return a.leaf < b.leaf; });
    return uses;
}

std::vector<const NameUse*> droppedQualifiers(const std::vector<NameUse>& uses) {
    std::vector<const NameUse*> dropped;
    for (const NameUse& use : uses) {
        bool named = use.kind == UseKind::kClass || use.kind == UseKind::kMember ||
                     use.kind == UseKind::kMethod;
        // Keeps only uses with a qualified key that matched by the plain-name fallback (src
        // differs from key) and whose replacement is a bare name, so the written qualifier would
        // be lost.
        if (!named || use.rule == nullptr || use.key.find('.') == std::string::npos ||
            use.rule->src == use.key || use.rule->to.find('.') != std::string::npos)
            continue;
        bool imported = std::any_of(uses.begin(), uses.end(), [&](const NameUse& other) {
            return other.kind == UseKind::kImport && other.rule != nullptr &&
                   importsSimpleName(other.rule->to, use.rule->to);
        });
        // A class is spared when some import rule brings in a class of the replacement's simple
        // name; member and method uses are always listed.
        if (use.kind != UseKind::kClass || !imported) dropped.push_back(&use);
    }
    return dropped;
}

const NameUse* classLeftUnconverted(const std::vector<NameUse>& uses,
                                    const std::vector<Leaf>& leaves) {
    for (const NameUse& use : uses) {
        // Returns the first class use in source order that has no rule, is not kept as written,
        // and whose leaf is a standalone class name; otherwise nullptr.
        if (use.kind == UseKind::kClass && use.rule == nullptr && !use.keptWithoutRule &&
            use.leaf < leaves.size() && leaves[use.leaf].kind == kKindClass)
            return &use;
    }
    return nullptr;
}

std::string explainFailure(const std::vector<NameUse>& uses, size_t first, size_t last) {
    for (const NameUse& use : uses) {
        // Only uses whose leaf is in [first, last) count; the first matching use in source order
        // gives the message, and empty means none.
        if (use.leaf < first || use.leaf >= last) continue;
        // Drivers and words without a rule do not fail a step.
        if (use.rule == nullptr && !use.keptWithoutRule && use.kind != UseKind::kDriver &&
            use.kind != UseKind::kWord)
            return std::string("no rule for ") + useKindName(use.kind) + " " + use.name;
        if (use.arityMismatch())
            return "the rule for " + use.name + " rebuilds calls with " +
                   std::to_string(use.rule->params) + " arguments; this call has " +
                   std::to_string(use.arity);
    }
    return std::string();
}

}  // namespace host

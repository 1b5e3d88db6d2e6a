// TreeLeads: the scan's search for the files that name what leads to the
// vendor's names through the tree's types (the argument is in
// Prefilter.h): the names by number, the heirs of their owners from the
// headers, and the names that give a value of a method's types.
#include <algorithm>

#include "names/NameResolution.h"
#include "run/TreeScan.h"

namespace host {

std::vector<size_t> TreeScan::keepFilesNamingLeads(const RuleFacts& rules) {
    // Nothing new since the last time: no new names.
    if (!grown) return std::vector<size_t>();
    grown = false;
    LeadNumbers leads = numbersOfLeads(namesLeadingToVendor(index.types(), rules.packageKeywords));
    addGiversOf(leads, rules);
    std::vector<size_t> kept;
    for (size_t file = 0; file < keep.size(); ++file) {
        if (keep[file] || !namesLead(file, leads)) continue;
        keep[file] = true;
        kept.push_back(file);
    }
    return kept;
}

TreeScan::LeadNumbers TreeScan::numbersOfLeads(const LeadNames& leads) const {
    LeadNumbers numbers;
    numbers.types = numbersOf(leads.types, names);
    for (const auto& method : leads.methods) {
        OwnedMethod owned;
        if (!names.find(method.first, owned.name)) continue;
        owned.owners = withHeirs(method.second);
        for (uint32_t owner : owned.owners) owned.ownerNames.insert(names.spelling(owner));
        numbers.methodNames.push_back(owned.name);
        numbers.methods.push_back(std::move(owned));
    }
    // In the order of their names, so that methodNames[i] is methods[i]'s.
    std::sort(numbers.methods.begin(), numbers.methods.end(),
              [](const OwnedMethod& a, const OwnedMethod& b) { return a.name < b.name; });
    std::sort(numbers.methodNames.begin(), numbers.methodNames.end());
    numbers.takers = numbersOf(leads.takers, names);
    numbers.fields = numbersOf(leads.fields, names);
    for (const auto& field : leads.ownedFields) {
        OwnedField owned;
        if (!names.find(field.first, owned.name)) continue;
        owned.owners = withHeirs(field.second);
        numbers.ownedNames.push_back(owned.name);
        numbers.owned.push_back(std::move(owned));
    }
    std::sort(numbers.ownedNames.begin(), numbers.ownedNames.end());
    return numbers;
}

// The owners and every type whose header names one of them or one of
// these, again until none is new: each class that inherits a field from an
// owner is among them, whether its file is parsed or not.
std::vector<uint32_t> TreeScan::withHeirs(const std::set<std::string>& owners) const {
    std::vector<uint32_t> found = numbersOf(owners, names);
    std::set<uint32_t> seen(found.begin(), found.end());
    for (size_t next = 0; next < found.size(); ++next) {
        auto heirs = inHeaders.find(found[next]);
        if (heirs == inHeaders.end()) continue;
        for (uint32_t heir : heirs->second)
            if (seen.insert(heir).second) found.push_back(heir);
    }
    return std::vector<uint32_t>(seen.begin(), seen.end());
}

// Each method's names that give a value of a type that declares it so, or
// of an heir of one: the members of that type from the files that name
// it (read where no parse has given them; a member's type is named in its
// file). A functional interface whose lambdas get one is such a type too,
// and so on until no interface is new.
void TreeScan::addGiversOf(LeadNumbers& leads, const RuleFacts& rules) {
    std::vector<bool> asked = undecidedMethods(leads);
    std::set<std::string> targets;
    for (size_t i = 0; i < leads.methods.size(); ++i)
        if (asked[i])
            targets.insert(leads.methods[i].ownerNames.begin(), leads.methods[i].ownerNames.end());
    Givers givers = giversOf(targets, rules);
    for (size_t i = 0; i < leads.methods.size(); ++i) {
        if (!asked[i]) continue;
        OwnedMethod& method = leads.methods[i];
        std::set<std::string> reached = method.ownerNames;
        std::set<std::string> given;
        std::vector<std::string> open(reached.begin(), reached.end());
        while (!open.empty()) {
            std::string type = open.back();
            open.pop_back();
            auto of = givers.ofType.find(type);
            if (of != givers.ofType.end()) given.insert(of->second.begin(), of->second.end());
            // An interface's name gives its lambdas, and so do its takers.
            if (method.ownerNames.count(type) == 0) {
                given.insert(type);
                auto taking = givers.taking.find(type);
                if (taking != givers.taking.end())
                    given.insert(taking->second.begin(), taking->second.end());
            }
            auto lambdas = givers.lambdas.find(type);
            if (lambdas == givers.lambdas.end()) continue;
            for (const std::string& interface : lambdas->second)
                if (reached.insert(interface).second) open.push_back(interface);
        }
        method.givers = numbersOf(given, names);
    }
}

// Which methods a file not kept yet calls without naming a type that
// declares it so (or an heir): only there do the names that give one
// decide.
std::vector<bool> TreeScan::undecidedMethods(const LeadNumbers& leads) const {
    std::vector<bool> asked(leads.methods.size(), false);
    for (size_t file = 0; file < codeNames.size(); ++file) {
        if (keep[file]) continue;
        const CodeNames& code = codeNames[file];
        const std::vector<uint32_t>& names = leads.methodNames;
        auto at = names.begin();
        for (uint32_t called : code.callLike) {
            at = std::lower_bound(at, names.end(), called);
            if (at == names.end()) break;
            if (*at != called) continue;
            size_t i = static_cast<size_t>(at - names.begin());
            if (!asked[i] &&
                !namesAnyBut(code.identifiers, leads.methods[i].owners, code.declarationOnly))
                asked[i] = true;
        }
    }
    return asked;
}

Givers TreeScan::giversOf(const std::set<std::string>& owners, const RuleFacts& rules) {
    std::set<std::string, std::less<>> targets(owners.begin(), owners.end());
    Givers givers;
    std::vector<bool> giving(codeNames.size(), false);
    for (size_t known = 0; !targets.empty();) {
        std::vector<uint32_t> named;
        for (const std::string& target : targets) {
            uint32_t id = 0;
            if (names.find(target, id)) named.push_back(id);
        }
        std::sort(named.begin(), named.end());
        for (size_t file = 0; file < codeNames.size(); ++file) {
            const CodeNames& code = codeNames[file];
            if (!giving[file] && namesAnyBut(code.identifiers, named, code.declarationOnly))
                giving[file] = true;
        }
        givers = Givers();
        for (size_t file = 0; file < codeNames.size(); ++file) {
            if (!giving[file]) continue;
            for (const std::string& type : index.typesOfFile(file)) {
                const ClassMembers* members = treeMembers(index.types(), type, rules);
                if (members != nullptr) addGivers(type, *members, targets, givers);
            }
        }
        for (const auto& lambdas : givers.lambdas)
            targets.insert(lambdas.second.begin(), lambdas.second.end());
        if (targets.size() == known) break;
        known = targets.size();
    }
    return givers;
}

// A method that leads touches a file where it is called (or referred to)
// and the file can reach a type that declares it so: it names the type or
// an heir of it, or a name that gives a value of one.
bool TreeScan::callsOwnedMethod(const CodeNames& code, const LeadNumbers& leads) const {
    if (!namesAny(code.callLike, leads.methodNames)) return false;
    return std::any_of(leads.methods.begin(), leads.methods.end(), [&](const OwnedMethod& method) {
        return std::binary_search(code.callLike.begin(), code.callLike.end(), method.name) &&
               (namesAnyBut(code.identifiers, method.owners, code.declarationOnly) ||
                namesAny(code.identifiers, method.givers));
    });
}

// Where each kind of name that leads touches a file (LeadNames).
bool TreeScan::namesLead(size_t file, const LeadNumbers& leads) const {
    const CodeNames& code = codeNames[file];
    const std::vector<uint32_t>& all = code.identifiers;
    if (namesAnyBut(all, leads.types, code.declarationOnly) || callsOwnedMethod(code, leads) ||
        (code.arrows && namesAny(code.callLike, leads.takers)) ||
        namesAnyBut(all, leads.fields, code.calledOnly) || namesAny(code.dotted, leads.ownedNames))
        return true;
    // A file that names no owned field needs no look at each.
    if (!namesAny(all, leads.ownedNames)) return false;
    auto holds = [](const std::vector<uint32_t>& sorted, uint32_t name) {
        return std::binary_search(sorted.begin(), sorted.end(), name);
    };
    return std::any_of(leads.owned.begin(), leads.owned.end(), [&](const OwnedField& field) {
        return holds(all, field.name) && !holds(code.calledOnly, field.name) &&
               namesAnyBut(all, field.owners, code.declarationOnly);
    });
}

}  // namespace host

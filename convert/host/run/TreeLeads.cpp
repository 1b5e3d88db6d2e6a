// TreeLeads: the scan's search for the files that name what leads to the
// vendor's names through the tree's types (the argument is in
// Prefilter.h): the names by number, the heirs of their owners from the
// headers, and the names that give a value of the types of a method or a
// field that leads.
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
    ownedNumbers(leads.methods, numbers.methodNames, numbers.methods);
    numbers.takers = numbersOf(leads.takers, names);
    numbers.fields = numbersOf(leads.fields, names);
    ownedNumbers(leads.ownedFields, numbers.ownedNames, numbers.owned);
    return numbers;
}

// The names with their owners and heirs, in the order of their numbers.
void TreeScan::ownedNumbers(const std::map<std::string, std::set<std::string>>& byName,
                            std::vector<uint32_t>& numbers, std::vector<OwnedName>& owned) const {
    for (const auto& entry : byName) {
        OwnedName name;
        if (!names.find(entry.first, name.name)) continue;
        name.owners = withHeirs(entry.second);
        for (uint32_t owner : name.owners) name.ownerNames.insert(names.spelling(owner));
        owned.push_back(std::move(name));
    }
    std::sort(owned.begin(), owned.end(),
              [](const OwnedName& a, const OwnedName& b) { return a.name < b.name; });
    for (const OwnedName& name : owned) numbers.push_back(name.name);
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

// The names that give a value of a type that declares a method or field
// so, or of an heir of one: the members of that type from the files that
// name it (read where no parse has given them; a member's type is named
// in its file). A functional interface whose lambdas get one is such a
// type too, and so on until no interface is new.
void TreeScan::addGiversOf(LeadNumbers& leads, const RuleFacts& rules) {
    std::vector<bool> files(codeNames.size(), false);
    std::vector<bool> methods = undecided(leads.methods, leads.methodNames, false, files);
    std::vector<bool> fields = undecided(leads.owned, leads.ownedNames, true, files);
    std::set<std::string> targets;
    for (size_t i = 0; i < leads.methods.size(); ++i)
        if (methods[i])
            targets.insert(leads.methods[i].ownerNames.begin(), leads.methods[i].ownerNames.end());
    for (size_t i = 0; i < leads.owned.size(); ++i)
        if (fields[i])
            targets.insert(leads.owned[i].ownerNames.begin(), leads.owned[i].ownerNames.end());
    // Reading a file's declarations costs about a fiftieth of converting
    // it (Tomcat: 0.5 M instructions against 28 M); where the reads would
    // cost more than the files they may leave alone, every receiver counts.
    size_t undecidedFiles = static_cast<size_t>(std::count(files.begin(), files.end(), true));
    Givers givers;
    bool given = giversOf(targets, rules, kReadsPerConversion * undecidedFiles, givers);
    for (size_t i = 0; i < leads.methods.size(); ++i) {
        if (!methods[i]) continue;
        leads.methods[i].anyReceiver = !given;
        if (given) leads.methods[i].givers = giversFor(leads.methods[i], givers);
    }
    for (size_t i = 0; i < leads.owned.size(); ++i) {
        if (!fields[i]) continue;
        leads.owned[i].anyReceiver = !given;
        if (given) leads.owned[i].givers = giversFor(leads.owned[i], givers);
    }
}

std::vector<uint32_t> TreeScan::giversFor(const OwnedName& owned, const Givers& givers) const {
    std::set<std::string> reached = owned.ownerNames;
    std::set<std::string> given;
    std::vector<std::string> open(reached.begin(), reached.end());
    while (!open.empty()) {
        std::string type = open.back();
        open.pop_back();
        auto of = givers.ofType.find(type);
        if (of != givers.ofType.end()) given.insert(of->second.begin(), of->second.end());
        // An interface's name gives its lambdas, and so do its takers.
        if (owned.ownerNames.count(type) == 0) {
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
    return numbersOf(given, names);
}

// Which of the names a file not kept yet holds where only a receiver can
// reach the owner (a method's name called, a field's after a "."), without
// naming a type that declares it so (or an heir): only there do the names
// that give one decide.
std::vector<bool> TreeScan::undecided(const std::vector<OwnedName>& owned,
                                      const std::vector<uint32_t>& numbers, bool fields,
                                      std::vector<bool>& files) const {
    std::vector<bool> asked(owned.size(), false);
    for (size_t file = 0; file < codeNames.size(); ++file) {
        if (keep[file]) continue;
        const CodeNames& code = codeNames[file];
        auto at = numbers.begin();
        for (uint32_t name : fields ? code.dotted : code.callLike) {
            at = std::lower_bound(at, numbers.end(), name);
            if (at == numbers.end()) break;
            if (*at != name) continue;
            size_t i = static_cast<size_t>(at - numbers.begin());
            if (namesAnyBut(code.identifiers, owned[i].owners, code.declarationOnly)) continue;
            asked[i] = true;
            files[file] = true;
        }
    }
    return asked;
}

// false, with no reads, when the files to read exceed reads.
bool TreeScan::giversOf(const std::set<std::string>& owners, const RuleFacts& rules, size_t reads,
                        Givers& givers) {
    std::set<std::string, std::less<>> targets(owners.begin(), owners.end());
    std::vector<bool> giving(codeNames.size(), false);
    for (size_t known = 0; !targets.empty();) {
        std::vector<uint32_t> named;
        for (const std::string& target : targets) {
            uint32_t id = 0;
            if (names.find(target, id)) named.push_back(id);
        }
        std::sort(named.begin(), named.end());
        size_t unread = 0;
        for (size_t file = 0; file < codeNames.size(); ++file) {
            const CodeNames& code = codeNames[file];
            if (!giving[file] && namesAnyBut(code.identifiers, named, code.declarationOnly))
                giving[file] = true;
            if (giving[file] && unreadFile(file)) ++unread;
        }
        if (unread > reads) return false;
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
    return true;
}

// Whether a lookup would read the file's declarations.
bool TreeScan::unreadFile(size_t file) {
    const std::vector<std::string>& types = index.typesOfFile(file);
    return std::any_of(types.begin(), types.end(), [&](const std::string& type) {
        return index.types().unread.count(type) != 0;
    });
}

// A method that leads touches a file where it is called (or referred to)
// and the file can reach a type that declares it so: it names the type or
// an heir of it, or a name that gives a value of one.
bool TreeScan::callsOwnedMethod(const CodeNames& code, const LeadNumbers& leads) const {
    if (!namesAny(code.callLike, leads.methodNames)) return false;
    return std::any_of(leads.methods.begin(), leads.methods.end(), [&](const OwnedName& method) {
        return std::binary_search(code.callLike.begin(), code.callLike.end(), method.name) &&
               (namesAnyBut(code.identifiers, method.owners, code.declarationOnly) ||
                method.anyReceiver || namesAny(code.identifiers, method.givers));
    });
}

// Where each kind of name that leads touches a file (LeadNames).
bool TreeScan::namesLead(size_t file, const LeadNumbers& leads) const {
    const CodeNames& code = codeNames[file];
    const std::vector<uint32_t>& all = code.identifiers;
    if (namesAnyBut(all, leads.types, code.declarationOnly) || callsOwnedMethod(code, leads) ||
        (code.arrows && namesAny(code.callLike, leads.takers)) ||
        namesAnyBut(all, leads.fields, code.calledOnly))
        return true;
    // A file that names no owned field needs no look at each.
    if (!namesAny(all, leads.ownedNames)) return false;
    auto holds = [](const std::vector<uint32_t>& sorted, uint32_t name) {
        return std::binary_search(sorted.begin(), sorted.end(), name);
    };
    // Bare, the field's class names an owner; on a receiver, the file
    // names one or a name that gives one.
    return std::any_of(leads.owned.begin(), leads.owned.end(), [&](const OwnedName& field) {
        return holds(all, field.name) && !holds(code.calledOnly, field.name) &&
               (namesAnyBut(all, field.owners, code.declarationOnly) ||
                (holds(code.dotted, field.name) &&
                 (field.anyReceiver || namesAny(all, field.givers))));
    });
}

}  // namespace host

// TreeScan: a Java file's bytes and its parse for the tree's index, the
// index itself, and packing a parse for the wire.
#include "run/TreeScan.h"

#include <algorithm>

#include "names/JdkNames.h"
#include "names/NameResolution.h"
#include "run/Wire.h"
#include "syntax/FileText.h"
#include "syntax/JavaSource.h"

namespace host {

namespace {

void putOverloads(Writer& out, const std::vector<MethodOverload>& overloads) {
    out.number(static_cast<long long>(overloads.size()));
    for (const MethodOverload& overload : overloads) {
        out.text(overload.result).texts(overload.parameters);
        out.number(overload.variableArity).number(overload.overrides);
    }
}

std::vector<MethodOverload> getOverloads(Reader& in) {
    std::vector<MethodOverload> overloads(static_cast<size_t>(std::max(0LL, in.number())));
    for (MethodOverload& overload : overloads) {
        if (!in.ok()) break;
        overload.result = in.text();
        overload.parameters = in.texts();
        overload.variableArity = in.number() != 0;
        overload.overrides = in.number() != 0;
    }
    return overloads;
}

void putMembers(Writer& out, const ClassMembers& members) {
    out.number(static_cast<long long>(members.fields.size()));
    for (const auto& field : members.fields) out.text(field.first).text(field.second);
    out.number(static_cast<long long>(members.overloads.size()));
    for (const auto& named : members.overloads) {
        out.text(named.first).text(members.methods.count(named.first) != 0
                                       ? members.methods.at(named.first)
                                       : std::string());
        putOverloads(out, named.second);
    }
    out.text(members.superclass).texts(members.interfaces);
    out.number(members.functional).texts(members.lambdaParameters);
}

ClassMembers getMembers(Reader& in) {
    ClassMembers members;
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string name = in.text();
        members.fields[name] = in.text();
    }
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string name = in.text();
        members.methods[name] = in.text();
        members.overloads[name] = getOverloads(in);
    }
    members.superclass = in.text();
    members.interfaces = in.texts();
    members.functional = in.number() != 0;
    members.lambdaParameters = in.texts();
    return members;
}

}  // namespace

FileBytes readJavaBytes(const std::string& path, const PrefilterKeys& keys) {
    FileBytes bytes;
    std::string text;
    if (!readFileText(path, text)) return bytes;
    bytes.read = true;
    bytes.scan = lightScan(text);
    bytes.touch = touchesKeys(text, bytes.scan.identifiers, keys);
    bytes.textHash = std::hash<std::string>{}(text);
    return bytes;
}

FileScan scanJavaFile(const std::string& path, const RuleFacts& rules) {
    FileScan scan;
    std::string text;
    JavaSource source;
    scan.parsed = true;
    if (readFileText(path, text) && source.parse(text)) collectDeclarations(source, scan.declared, rules);
    return scan;
}

void TreeIndex::addNames(size_t file, const LightScan& scan, size_t textHash) {
    if (typesOf.size() <= file) typesOf.resize(file + 1);
    if (shapes.size() <= file) shapes.resize(file + 1);
    shapes[file].textHash = textHash;
    shapes[file].bodies = scan.bodies;
    shapes[file].balanced = scan.balanced;
    for (const std::string& type : scan.types) {
        std::string qualified = scan.package.empty() ? type : scan.package + "." + type;
        tree.qualifiedNames.insert(qualified);
        if (type.find('.') == std::string::npos) tree.byPackage[scan.package].insert(type);
        // A type that two files declare is the later file's.
        auto known = fileOf.find(qualified);
        if (known != fileOf.end()) {
            std::vector<std::string>& earlier = typesOf[known->second];
            earlier.erase(std::remove(earlier.begin(), earlier.end(), qualified), earlier.end());
        }
        fileOf[qualified] = file;
        typesOf[file].push_back(qualified);
    }
}

const std::vector<std::string>& TreeIndex::typesOfFile(size_t file) const {
    static const std::vector<std::string> none;
    return file < typesOf.size() ? typesOf[file] : none;
}

void TreeIndex::leaveUnread(const std::vector<std::string>& paths) {
    for (const auto& type : fileOf) tree.unread[type.first] = paths[type.second];
    for (size_t file = 0; file < shapes.size() && file < paths.size(); ++file) {
        if (typesOf[file].empty()) continue;
        shapes[file].types = typesOf[file];
        tree.unreadShapes[paths[file]] = std::move(shapes[file]);
    }
    std::vector<UnreadShape>().swap(shapes);
}

void TreeIndex::addMembers(size_t file, FileScan& scan, const RuleFacts& rules) {
    std::map<std::string, ClassMembers> own;
    for (auto& members : scan.declared.members) {
        auto declared = fileOf.find(members.first);
        if (declared != fileOf.end() && declared->second == file)
            own[members.first] = std::move(members.second);
    }
    scan.declared = TreeTypes();
    resolveDeferredTypes(own, tree, rules);
    for (auto& members : own) tree.members[members.first] = std::move(members.second);
    if (file < typesOf.size()) {
        for (const std::string& type : typesOf[file]) {
            tree.unread.erase(type);
            tree.readLater.erase(type);
        }
    }
}

void TreeScan::start(size_t files, bool keepAll,
                     const std::vector<PrefilterKeys::LastPart>& keyParts) {
    codeNames.assign(files, CodeNames());
    keep.assign(files, keepAll);
    keyedFile.assign(files, false);
    parsedFile.assign(files, false);
    tokenCounts.assign(files, 0);
    lastParts.clear();
    lastPartFiles.clear();
    for (const PrefilterKeys::LastPart& part : keyParts) {
        LastPartNames numbers;
        numbers.last = names.intern(part.last);
        numbers.before = names.intern(part.before);
        numbers.beforeText = part.before;
        numbers.typeNamed = isJdkClassName(part.before);
        lastParts.push_back(numbers);
    }
}

// Each identifier interned once; the lists of where they stand follow
// from its places.
void TreeScan::internNames(const LightScan& scan, CodeNames& code) {
    code.identifiers.reserve(scan.identifiers.size());
    for (size_t i = 0; i < scan.identifiers.size(); ++i) {
        uint32_t id = names.intern(scan.identifiers[i]);
        code.identifiers.push_back(id);
        uint8_t places = i < scan.places.size() ? scan.places[i] : 0;
        if ((places & kDeclarationOnly) != 0) code.declarationOnly.push_back(id);
        if ((places & kCalledOnly) != 0) code.calledOnly.push_back(id);
        if ((places & kDotted) != 0) code.dotted.push_back(id);
        if ((places & kCallLike) != 0) code.callLike.push_back(id);
    }
    for (auto* list :
         {&code.identifiers, &code.declarationOnly, &code.calledOnly, &code.dotted, &code.callLike})
        std::sort(list->begin(), list->end());
}

void TreeScan::addBytes(size_t file, const FileBytes& bytes) {
    keyedFile[file] = !bytes.read || bytes.touch == KeyTouch::kKey;
    if (keyedFile[file]) keep[file] = true;
    if (!keyedFile[file] && bytes.touch == KeyTouch::kLastPart) lastPartFiles.push_back(file);
    noteTypeNames(bytes.scan);
    index.addNames(file, bytes.scan, bytes.textHash);
    const LightScan& scan = bytes.scan;
    CodeNames& code = codeNames[file];
    internNames(scan, code);
    code.arrows = scan.arrows;
    for (size_t type = 0; type < scan.types.size() && type < scan.headers.size(); ++type) {
        const std::string& nested = scan.types[type];
        uint32_t simple = names.intern(nested.substr(nested.rfind('.') + 1));
        for (const std::string& name : scan.headers[type])
            inHeaders[names.intern(name)].push_back(simple);
    }
    tokenCounts[file] = bytes.scan.lexedTokens;
}

// Whether the file names a type named as the name before a keyword's last
// name, or declares one: where it stands other than first in a dotted name.
void TreeScan::noteTypeNames(const LightScan& scan) {
    for (LastPartNames& part : lastParts) {
        if (part.typeNamed) continue;
        const std::string& before = part.beforeText;
        auto at = std::lower_bound(scan.identifiers.begin(), scan.identifiers.end(), before);
        if (at != scan.identifiers.end() && *at == before &&
            (scan.places[static_cast<size_t>(at - scan.identifiers.begin())] & kNotLeading) != 0)
            part.typeNamed = true;
        for (const std::string& type : scan.types) {
            size_t dot = type.rfind('.');
            size_t simple = dot == std::string::npos ? 0 : dot + 1;
            if (type.compare(simple, std::string::npos, before) == 0) part.typeNamed = true;
        }
    }
}

void TreeScan::endBytes(const std::vector<std::string>& paths) {
    for (size_t file : lastPartFiles) {
        if (touchedByLastPart(file)) keep[file] = true;
    }
    lastPartFiles.clear();
    index.leaveUnread(paths);
}

bool TreeScan::touchedByLastPart(size_t file) const {
    const std::vector<uint32_t>& all = codeNames[file].identifiers;
    auto holds = [&all](uint32_t name) { return std::binary_search(all.begin(), all.end(), name); };
    return std::any_of(lastParts.begin(), lastParts.end(), [&](const LastPartNames& part) {
        return holds(part.last) && (part.typeNamed || holds(part.before));
    });
}

void TreeScan::addParse(size_t file, FileScan& scan, const RuleFacts& rules) {
    index.addMembers(file, scan, rules);
    parsedFile[file] = true;
    grown = true;
}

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

size_t TreeScan::parsedFiles() const {
    return static_cast<size_t>(std::count(parsedFile.begin(), parsedFile.end(), true));
}

std::string TreeScan::takeReadMembers() {
    const TreeTypes& tree = index.types();
    if (readsTaken == tree.readOrder.size()) return std::string();
    Writer out;
    out.number(static_cast<long long>(tree.readOrder.size() - readsTaken));
    for (; readsTaken < tree.readOrder.size(); ++readsTaken) {
        const std::string& type = tree.readOrder[readsTaken];
        // A type whose file this process parsed since has its members from
        // that parse: the same.
        auto read = tree.readLater.find(type);
        auto parsed = tree.members.find(type);
        const ClassMembers* found = read != tree.readLater.end() ? &read->second
                                    : parsed != tree.members.end() ? &parsed->second
                                                                   : nullptr;
        out.text(type).number(found != nullptr);
        if (found == nullptr) continue;
        Writer members;
        putMembers(members, *found);
        out.text(members.done());
    }
    return out.done();
}

bool TreeScan::addReadMembers(const std::string& packed) {
    Reader in(packed);
    TreeTypes& tree = index.types();
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string type = in.text();
        bool found = in.number() != 0;
        std::string members = found ? in.text() : std::string();
        // Read here already, or parsed since: what this process has stays.
        auto unread = tree.unread.find(type);
        if (!in.ok() || unread == tree.unread.end()) continue;
        if (found) {
            Reader read(members);
            ClassMembers got = getMembers(read);
            if (!read.atEnd()) return false;
            tree.readLater[type] = std::move(got);
        }
        tree.unread.erase(unread);
    }
    return in.atEnd();
}

std::string encodeScan(const FileScan& scan) {
    Writer out;
    const TreeTypes& declared = scan.declared;
    out.texts(std::vector<std::string>(declared.qualifiedNames.begin(),
                                       declared.qualifiedNames.end()));
    out.number(static_cast<long long>(declared.byPackage.size()));
    for (const auto& package : declared.byPackage)
        out.text(package.first).texts(std::vector<std::string>(package.second.begin(),
                                                               package.second.end()));
    out.number(static_cast<long long>(declared.members.size()));
    for (const auto& members : declared.members) {
        out.text(members.first);
        putMembers(out, members.second);
    }
    return out.done();
}

bool decodeScan(const std::string& packed, FileScan& scan) {
    Reader in(packed);
    TreeTypes& declared = scan.declared;
    for (std::string& name : in.texts()) declared.qualifiedNames.insert(std::move(name));
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string package = in.text();
        for (std::string& name : in.texts()) declared.byPackage[package].insert(std::move(name));
    }
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string type = in.text();
        declared.members[type] = getMembers(in);
    }
    return in.atEnd();
}

}  // namespace host

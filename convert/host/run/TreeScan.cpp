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

// Writes the overload count and then, for each overload, its result, parameters and the two flags
// as numbers; getOverloads reads these fields back in this exact order, so the two must change
// together.
void putOverloads(Writer& out, const std::vector<MethodOverload>& overloads) {
    out.number(static_cast<long long>(overloads.size()));
    for (const MethodOverload& overload : overloads) {
        out.text(overload.result).texts(overload.parameters);
        out.number(overload.variableArity).number(overload.overrides);
    }
}

std::vector<MethodOverload> getOverloads(Reader& in) {
    // A negative count is clamped to zero, so a count of -3 yields an empty list instead of a
    // failed resize.
    std::vector<MethodOverload> overloads(static_cast<size_t>(std::max(0LL, in.number())));
    for (MethodOverload& overload : overloads) {
        // Once the reader fails, the remaining overloads stay default-constructed; callers learn
        // of the failure through the reader's state or atEnd.
        if (!in.ok()) break;
        overload.result = in.text();
        overload.parameters = in.texts();
        overload.variableArity = in.number() != 0;
        overload.overrides = in.number() != 0;
    }
    return overloads;
}

// The layout is the fields as name and type pairs, then one entry per name in overloads with that
// name's methods text, then superclass, interfaces, the functional flag and lambdaParameters;
// getMembers reads it in the same order.
void putMembers(Writer& out, const ClassMembers& members) {
    out.number(static_cast<long long>(members.fields.size()));
    for (const auto& field : members.fields) out.text(field.first).text(field.second);
    out.number(static_cast<long long>(members.overloads.size()));
    for (const auto& named : members.overloads) {
        // The methods map is const here, so each name is checked with count before at; a name with
        // no methods entry is sent as empty text and comes back from getMembers as an empty entry.
        out.text(named.first).text(members.methods.count(named.first) != 0
                                       ? members.methods.at(named.first)
                                       : std::string());
        putOverloads(out, named.second);
    }
    out.text(members.superclass).texts(members.interfaces);
    out.number(members.functional).texts(members.lambdaParameters);
}

// The mirror of putMembers; each count loop also stops as soon as the reader fails, and a name
// repeated in the data keeps its last value.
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
    // An unreadable file returns with read still false; addBytes then counts the file as keyed and
    // keeps it.
    if (!readFileText(path, text)) return bytes;
    bytes.read = true;
    bytes.scan = lightScan(text);
    bytes.touch = touchesKeys(text, bytes.scan.identifiers, keys);
    // The text hash is stored with the file's shape in TreeIndex::addNames.
    bytes.textHash = std::hash<std::string>{}(text);
    return bytes;
}

FileScan scanJavaFile(const std::string& path, const RuleFacts& rules) {
    FileScan scan;
    std::string text;
    JavaSource source;
    // parsed is set even when the read or the parse fails, and declared then stays empty.
    scan.parsed = true;
    if (readFileText(path, text) && source.parse(text)) collectDeclarations(source, scan.declared, rules);
    return scan;
}

void TreeIndex::addNames(size_t file, const LightScan& scan, size_t textHash) {
    // typesOf and shapes grow together to cover the file's index, which lets leaveUnread index
    // typesOf for every shape.
    if (typesOf.size() <= file) typesOf.resize(file + 1);
    if (shapes.size() <= file) shapes.resize(file + 1);
    shapes[file].textHash = textHash;
    shapes[file].bodies = scan.bodies;
    shapes[file].balanced = scan.balanced;
    for (const std::string& type : scan.types) {
        // Qualified names join the package and the scanned name: package "a.b" with type "C.D"
        // gives "a.b.C.D"; a file with no package keeps the bare name.
        std::string qualified = scan.package.empty() ? type : scan.package + "." + type;
        tree.qualifiedNames.insert(qualified);
        // Only top-level types, whose names have no dot, are listed under their package.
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
    // Files past the end share this empty list, so callers can ask about any index.
    static const std::vector<std::string> none;
    return file < typesOf.size() ? typesOf[file] : none;
}

void TreeIndex::leaveUnread(const std::vector<std::string>& paths) {
    // Every type in fileOf is mapped to its file's path, so paths must have an entry for each file
    // index that declared a type.
    for (const auto& type : fileOf) tree.unread[type.first] = paths[type.second];
    for (size_t file = 0; file < shapes.size() && file < paths.size(); ++file) {
        if (typesOf[file].empty()) continue;
        shapes[file].types = typesOf[file];
        tree.unreadShapes[paths[file]] = std::move(shapes[file]);
    }
    // Swapping with an empty vector releases the shapes' memory, which clear would keep.
    std::vector<UnreadShape>().swap(shapes);
}

void TreeIndex::addMembers(size_t file, FileScan& scan, const RuleFacts& rules) {
    std::map<std::string, ClassMembers> own;
    // Only members of types the index gives to this file are kept, so a type that a later file
    // also declares keeps that file's members.
    for (auto& members : scan.declared.members) {
        auto declared = fileOf.find(members.first);
        if (declared != fileOf.end() && declared->second == file)
            own[members.first] = std::move(members.second);
    }
    // The rest of the parse is dropped here, since its members have been moved out.
    scan.declared = TreeTypes();
    resolveDeferredTypes(own, tree, rules);
    for (auto& members : own) tree.members[members.first] = std::move(members.second);
    // A parsed file's types leave unread and readLater, so their members now come from this parse
    // alone.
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
    // Every file starts kept when keepAll is set; otherwise files are kept by their keys, their
    // last parts or keepFilesNamingLeads.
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
        // A name before the last part that is a JDK class name counts as named from the start, and
        // noteTypeNames skips it.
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
        // Without a place entry, the id goes into identifiers alone.
        uint8_t places = i < scan.places.size() ? scan.places[i] : 0;
        if ((places & kDeclarationOnly) != 0) code.declarationOnly.push_back(id);
        if ((places & kCalledOnly) != 0) code.calledOnly.push_back(id);
        if ((places & kDotted) != 0) code.dotted.push_back(id);
        if ((places & kCallLike) != 0) code.callLike.push_back(id);
    }
    // Every list is sorted because TreeLeads searches them with binary_search and lower_bound.
    for (auto* list :
         {&code.identifiers, &code.declarationOnly, &code.calledOnly, &code.dotted, &code.callLike})
        std::sort(list->begin(), list->end());
}

void TreeScan::addBytes(size_t file, const FileBytes& bytes) {
    keyedFile[file] = !bytes.read || bytes.touch == KeyTouch::kKey;
    if (keyedFile[file]) keep[file] = true;
    // Files that touch only a last part wait for endBytes, because typeNamed can still turn true
    // while later files are added.
    if (!keyedFile[file] && bytes.touch == KeyTouch::kLastPart) lastPartFiles.push_back(file);
    noteTypeNames(bytes.scan);
    index.addNames(file, bytes.scan, bytes.textHash);
    const LightScan& scan = bytes.scan;
    CodeNames& code = codeNames[file];
    internNames(scan, code);
    code.arrows = scan.arrows;
    // Each name in a type's header maps to that type's simple name: "Outer.Inner" extending "Base"
    // adds "Inner" under "Base", which withHeirs follows to find heirs.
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
    // Once typeNamed is true it stays true for the rest of the scan.
    for (LastPartNames& part : lastParts) {
        if (part.typeNamed) continue;
        const std::string& before = part.beforeText;
        // lower_bound assumes scan.identifiers is sorted, and places runs parallel to it.
        auto at = std::lower_bound(scan.identifiers.begin(), scan.identifiers.end(), before);
        if (at != scan.identifiers.end() && *at == before &&
            (scan.places[static_cast<size_t>(at - scan.identifiers.begin())] & kNotLeading) != 0)
            part.typeNamed = true;
        for (const std::string& type : scan.types) {
            size_t dot = type.rfind('.');
            size_t simple = dot == std::string::npos ? 0 : dot + 1;
            // Only the simple name is compared, so "Outer.Http" matches a before of "Http".
            if (type.compare(simple, std::string::npos, before) == 0) part.typeNamed = true;
        }
    }
}

void TreeScan::endBytes(const std::vector<std::string>& paths) {
    // This must run after every file's addBytes, once typeNamed is final.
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
        // A file is touched when it names the last part and either the name before it also appears
        // in the file or that name is known as a type.
        return holds(part.last) && (part.typeNamed || holds(part.before));
    });
}

void TreeScan::addParse(size_t file, FileScan& scan, const RuleFacts& rules) {
    index.addMembers(file, scan, rules);
    parsedFile[file] = true;
    // grown tells keepFilesNamingLeads that the next call has new members to search.
    grown = true;
}

size_t TreeScan::parsedFiles() const {
    return static_cast<size_t>(std::count(parsedFile.begin(), parsedFile.end(), true));
}

std::string TreeScan::takeReadMembers() {
    const TreeTypes& tree = index.types();
    // readsTaken marks how much of readOrder was already sent, so each call sends only the types
    // added since, or empty text when none are new.
    if (readsTaken == tree.readOrder.size()) return std::string();
    Writer out;
    out.number(static_cast<long long>(tree.readOrder.size() - readsTaken));
    for (; readsTaken < tree.readOrder.size(); ++readsTaken) {
        const std::string& type = tree.readOrder[readsTaken];
        // A type whose file this process parsed since has its members from
        // that parse: the same.
        auto read = tree.readLater.find(type);
        auto parsed = tree.members.find(type);
        // Members read for the type take precedence over members from a parse; a type with neither
        // is sent with a zero flag and no members.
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
    // Each entry is a type name, a found flag and, when found, its members packed as one nested
    // text.
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string type = in.text();
        bool found = in.number() != 0;
        std::string members = found ? in.text() : std::string();
        // Read here already, or parsed since: what this process has stays.
        auto unread = tree.unread.find(type);
        // Types no longer unread are skipped, so members this process read or parsed are never
        // replaced.
        if (!in.ok() || unread == tree.unread.end()) continue;
        if (found) {
            Reader read(members);
            ClassMembers got = getMembers(read);
            // Trailing bytes in a member text fail the whole call, leaving earlier entries already
            // applied.
            if (!read.atEnd()) return false;
            tree.readLater[type] = std::move(got);
        }
        // Even a type sent without members leaves unread, so it is not asked for again.
        tree.unread.erase(unread);
    }
    return in.atEnd();
}

std::string encodeScan(const FileScan& scan) {
    Writer out;
    const TreeTypes& declared = scan.declared;
    // The layout is qualified names, then packages with their type names, then members per type;
    // decodeScan reads the same order.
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
    // Names are added to whatever scan.declared already holds rather than replacing it.
    for (std::string& name : in.texts()) declared.qualifiedNames.insert(std::move(name));
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string package = in.text();
        for (std::string& name : in.texts()) declared.byPackage[package].insert(std::move(name));
    }
    for (long long i = in.number(); in.ok() && i > 0; --i) {
        std::string type = in.text();
        declared.members[type] = getMembers(in);
    }
    // The scan is accepted only if the reader ends exactly where the data ends.
    return in.atEnd();
}

}  // namespace host

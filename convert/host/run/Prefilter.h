// Prefilter: which Java files can be copied without being converted,
// because nothing in them can be a name that the rules or the vendor check
// act on.
//
// The argument. The plug-in changes a statement only where a node matches
// a rule: a string literal whose text holds a package keyword or a word of
// the word rules; a name equal to a package keyword; a class name standing
// alone equal to a class rule's name; or a class, member or method name
// whose qualified name holds a package keyword. The vendor check (names no
// rule covers, names to check, keywords left in the code) looks only at the
// same names. The first three are in the file's text: a keyword or a word
// anywhere in it, a class rule's name among its code names. A qualified
// name is its owner's name and its own. Its own name is one of the file's
// code names. A keyword that ends in it has its last name there (servlet,
// of javax.servlet), and the owner's name ends in the name before that
// (javax): the owner is a package whose name ends so, or a type named so.
// The host knows such a package only from a name the file writes (its
// package, an import, a dotted name of its code), which puts that name
// among the file's code names; a type named so, where the tree declares
// one, where a file names one other than first in a dotted name (an
// import's last name, a declaration's type, a header; first in a dotted
// name the host reads a package there unless such a type is declared or
// imported), or where the JDK has one. So where none of these holds
// anywhere in the tree, a keyword's last name touches only a file whose
// code names hold the name before it too, and else every file whose code
// names hold it. An owner's name that holds a keyword (the vendor's class, a class of the
// tree in a vendor's package) comes from the file's text (an import, its
// package, a qualified name: the keyword is there), or is the type of a
// member of the tree's types that the file names (a field, or a method's
// result), or belongs to a class of the tree that extends or implements a
// vendor's class, directly or through others, and that the file names, or
// whose member it names (as above), or whose name it writes as its
// superclass. The JDK's own names are known to the host; a keyword that
// stands in one of them would make every file suspect, and no file is
// skipped. So a file is converted when its text holds a keyword or a word,
// or its code names hold a class rule's name, the last name of a keyword
// (as above), or a name that leads to the vendor: a class of the tree that extends or
// implements a vendor's class, a member of a class of the tree whose type
// is such a class or the vendor's, a functional interface of the tree whose
// lambdas get one, or a method that takes either (a lambda it takes has
// such parameters though the interface's name is not written). Every other file
// can only resolve names whose qualified names hold no keyword: the plug-in
// would copy it byte for byte, and it has nothing to report. In exact mode
// the compiler names the owner of every name, whatever declares it (a jar
// of the classpath, too): a file is converted as well when one of its
// records holds a keyword; where the compiler gives no answer, the host's
// own resolution stands, and the above holds for it.
//
// Without a parse. A file's code names are read from its bytes by a lexer
// that skips comments and literals (LightScan); a key that only a comment
// or a string holds makes a file converted that the plug-in then copies: a
// superset is safe. Where a name stands tells what it can be. The words of
// the package declaration and of the imports of types name packages and
// types only, and a type that the code uses is named in the code again: for
// the names that lead they count for nothing. A class's name that leads
// touches a file wherever else it stands. A method's name stands right
// before a "(" (a call or a declaration), right after a "::" (a reference)
// or, as an annotation's element, before a "=" that follows a "(" or a ",";
// a name that leads as a method touches only the files where it stands so
// (not those with a variable of that name). A method that leads only by
// what it takes (no result of it leads) gives a call nothing but the types
// of the lambdas passed to it: its own qualified name holds no keyword, and
// what the call gives leads nowhere; such a name touches only a file that
// holds a "->" as well. A field is never named right before a "(": there
// the host resolves a method or a constructor. And the host reaches a field
// of a class of the tree in two ways only: on a receiver or through a
// static import, right after a "."; or bare (or after "this." or
// "super.", which reach it as the bare name does), in the code of a class
// that declares or inherits it, which names that class or one on the way
// to it, in its own declaration or its header (an anonymous class where it
// is created; Outer.this names Outer). Every type's header is in the bytes, and every type whose
// header names an owner of the field, or one of those again, counts as
// inheriting it: a superset. So a name that leads only as a field (a field
// of the vendor's type called log, say) touches the files where it stands
// somewhere else than before a "(" (not those that only call a log method)
// and either in a file that names one of those classes, or after a "."
// that follows neither "this" nor "super" in a file that writes a name
// that gives one of them, as for a method below (not those with a local
// variable of that name alone, nor a class that sets or reads its own
// field of that name).
// Likewise a method of the tree whose result leads gives it only to a call
// that the host resolves to it: on a receiver whose type declares it so or
// is an heir of one (by the headers, as above), or bare in the code of
// such a type, which names it (a header, an anonymous class's creation,
// Outer.this, a static import). The receiver's type is named in the file
// (a declaration, a cast, a creation) or comes from a name that the file
// writes: a field or a method of the tree of that type (or an array of
// it), or a lambda's parameter, whose interface's name or whose taker's
// name the file writes. A member's type is named in the file that
// declares it, so the declarations of the files that name such a type or
// heir are read for those names (without a parse where the file is not
// parsed). So a method that leads touches a file where it stands as a
// method's name does and the file names one of its types or their heirs,
// or a name that gives one (not a file that calls a method of that name
// on a type of its own). An enum's constant is
// named bare in a switch over the enum too, which needs no name of the
// enum: a name that leads as one touches a file wherever it stands but
// before a "(". A class of the tree in a vendor's package (its qualified
// name holds a keyword) and its members lead nowhere that the keys and the
// other names do not: a file names such a class only where its text holds
// the keyword (an import, a qualified name, its own package), and reaches a
// member of it only on a receiver of that class or of a class of the tree
// that extends it, or from inside one of these, which a name that leads or
// the keyword gives already. The names that lead to the vendor come from
// the members of the tree's other types, and only the files found so far
// are parsed for them. That is enough: a member whose type leads is
// declared in a file whose text holds a keyword (an import, its package or
// a qualified name: the host resolves a simple type name in no other way
// that could reach the vendor), or names a class of the tree that leads, by
// its simple name or its last part, and that class's file is found first.
// So the files the keys find, then those that name what their members give,
// again until no file is new, are the files that the argument above
// converts. Every other file is copied and never parsed; where a converted
// file's names need the members of its types, they are read from it then
// (TreeTypes::unread), and so a lookup answers as if every file were
// parsed. A file that does not parse is found only as any other file is:
// one that is not found is copied like any other.
//
// After the parse. A file found for a name that leads, or for the last
// name of a keyword alone (a name of its own, such as a package of the
// tree named servlet under a keyword javax.servlet), holds no keyword, no
// word and no class rule's name in its text: the plug-in can change only a
// name whose qualified name holds a keyword. Once its names are resolved,
// it is copied unless one of them does (a keyword written in parts, as in
// "javax . servlet", resolves to it).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "names/CompilerNames.h"
#include "names/SemanticModel.h"
#include "plugin/RuleFile.h"

namespace host {

struct PrefilterKeys {
    // Texts that touch a file wherever they stand in it: the package
    // keywords and the words of the word rules.
    std::vector<std::string> texts;
    // Code names that touch a file: the names of the class rules that are
    // one name.
    std::set<std::string> names;
    // The keywords of more than one name, by their last name and the name
    // before it (javax.servlet: servlet and javax): the last one touches a
    // file as TreeScan says (the argument above).
    struct LastPart {
        std::string last;
        std::string before;
    };
    std::vector<LastPart> lastParts;
    // Why no file may be skipped with these rules; empty when files may be.
    std::string off;
};

PrefilterKeys prefilterKeys(const RuleSet& rules, const RuleFacts& facts);

// The texts without those that hold another one: a text that holds such a
// text holds that one too. Of a package move's words and keyword
// (javax.servlet.http.HttpServlet, ..., javax.servlet) only the keyword is
// left to search for.
std::vector<std::string> shortestTexts(std::vector<std::string> texts);

// How a file's text and its code names (sorted) hold the keys: kLastPart
// when they hold none but the last name of a keyword among the code names.
enum class KeyTouch { kNone, kLastPart, kKey };
KeyTouch touchesKeys(const std::string& text, const std::vector<std::string>& codeNames,
                     const PrefilterKeys& keys);

// Whether one of the compiler's records of a file (exact mode) names a
// name whose qualified name holds a keyword; false when the compiler did
// not attribute the file.
bool recordsHoldKeyword(const CompilerNames& names, const std::string& rel,
                        const std::vector<std::string>& keywords);
// The same for the records' text, as CompilerNames::recordsTextOf gives it.
bool recordsTextHoldsKeyword(const std::string& text, const std::vector<std::string>& keywords);

// The code names of the tree's files, each name once, by number: a tree's
// files share most of their names.
class NameTable {
public:
    uint32_t intern(const std::string& name);
    // The name's number; false when no file has the name.
    bool find(const std::string& name, uint32_t& id) const;
    const std::string& spelling(uint32_t id) const { return *spelled[id]; }

private:
    std::unordered_map<std::string, uint32_t> ids;
    std::vector<const std::string*> spelled;  // by number; a map's keys stay put
};

// The names that lead to the vendor's names through the tree's types (see
// above), by where they touch a file: a class's anywhere in its code; a
// method's where a method's name stands, in a file that can reach one of
// the types that declare it so, or that holds a lambda for a method that
// leads only by what it takes (takers); an enum
// constant's where it is not called; any other field's where it is not
// called and the file names one of the field's owners (simple names: the
// types of the tree that declare it; TreeScan adds those that inherit it),
// or the field stands after a "." and the file holds a name that gives an
// owner.
struct LeadNames {
    std::set<std::string> types;
    // A method whose result leads, with the simple names of the types of
    // the tree that declare it so.
    std::map<std::string, std::set<std::string>> methods;
    std::set<std::string> takers;
    std::set<std::string> fields;
    std::map<std::string, std::set<std::string>> ownedFields;
};

LeadNames namesLeadingToVendor(const TreeTypes& types, const std::vector<std::string>& keywords);

// What gives a value of one of the types (simple names, targets) through
// the members of a type, by the target: the fields and the methods of
// that type (or of an array of it); the methods that take one (a taker,
// where the target is a functional interface); and the functional
// interfaces whose lambdas get one (type, where it is one).
struct Givers {
    std::map<std::string, std::set<std::string>> ofType;
    std::map<std::string, std::set<std::string>> taking;
    std::map<std::string, std::set<std::string>> lambdas;
};
void addGivers(const std::string& type, const ClassMembers& members,
               const std::set<std::string, std::less<>>& targets, Givers& givers);

// Whether a file's identifiers (by number, sorted) hold one of the names.
bool namesAny(const std::vector<uint32_t>& identifiers, const std::vector<uint32_t>& names);

// Whether they hold one of the names that is not among except (sorted).
bool namesAnyBut(const std::vector<uint32_t>& identifiers, const std::vector<uint32_t>& names,
                 const std::vector<uint32_t>& except);

// The numbers of those of names that the table holds, sorted.
std::vector<uint32_t> numbersOf(const std::set<std::string>& names, const NameTable& table);

}  // namespace host

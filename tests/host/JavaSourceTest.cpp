// How the host lays a Java file out for the plug-in (statements and their
// levels in a body) and how it classifies names (node kinds and resolved
// qualified names).
#include <gtest/gtest.h>

#include "layout/LayoutRestore.h"
#include "names/NameResolution.h"
#include "plugin/HostObjects.h"
#include "plugin/StatementLayout.h"
#include "syntax/JavaSource.h"
#include "syntax/LightScan.h"
#include "syntax/MembersText.h"
#include "syntax/SyntaxNodes.h"
#include "syntax/TreeMemory.h"

namespace hosttest {
namespace {

using host::JavaSource;
using host::Leaf;
using host::StepKind;

// A method body wrapped into a class, for the layout tests.
std::string inMethod(const std::string& body) {
    return "class T {\n    void m() {\n" + body + "\n    }\n}\n";
}

// One JavaSource, step list and pair of type and rule tables serve a whole test; a test that calls
// build more than once parses again into the same members.
class JavaSourceTest : public ::testing::Test {
protected:
    JavaSource source;
    std::vector<host::Step> steps;
    host::TreeTypes types;
    // The single package keyword "olddb" is what lets the net.olddb names below resolve;
    // OnDemandImportOutsideTheRulesSuppliesNothing replaces it with another word, and the
    // on-demand import then supplies nothing.
    host::RuleFacts rules{{"olddb"}, {}, {}};

    void build(const std::string& text) {
        // A fatal assertion in this helper returns only from build, not from the test, so a failed
        // parse leaves steps as they were and the later checks fail as well.
        ASSERT_TRUE(source.parse(text)) << source.reason();
        // resolveNames writes each leaf's kind and qualified name into the source, which the tests
        // read back through leaf(); layOutSteps then builds the steps from the same source.
        host::resolveNames(source, types, rules);
        steps = host::layOutSteps(source);
    }

    // The first body as "level: tokens" lines.
    std::vector<std::string> body() {
        // Each statement covers the leaves from first up to but not including last, printed with
        // one blank between tokens whatever the source spacing was; "if (a) {" at level 1 prints
        // as "1: if ( a ) {".
        std::vector<std::string> lines;
        for (const host::Step& step : steps) {
            // Class headers, class blocks and method headers are steps of other kinds and are
            // skipped.
            if (step.kind != StepKind::kBody) continue;
            for (const host::Statement& statement : step.statements) {
                std::string line = std::to_string(statement.level) + ":";
                for (size_t i = statement.first; i < statement.last; ++i)
                    line += " " + source.leaves()[i].text;
                lines.push_back(line);
            }
            // Only the first body is listed, so in these tests it is the method body of inMethod,
            // with any local, anonymous or lambda bodies inside it.
            break;
        }
        return lines;
    }

    // The n-th leaf (from 0) whose text is text.
    const Leaf& leaf(const std::string& text, int n = 0) {
        // The post-decrement skips n matches: with n = 1 the first match turns n to 0 and is
        // passed over, and the second match compares 0 == 0 and is returned.
        for (const Leaf& candidate : source.leaves()) {
            if (candidate.text == text && n-- == 0) return candidate;
        }
        // ADD_FAILURE is non-fatal, so a reference must still be returned; the first leaf is
        // handed back and the caller's expectations then fail on it.
        ADD_FAILURE() << "no leaf " << text;
        return source.leaves().front();
    }
};

using Lines = std::vector<std::string>;

// A braced body goes one level below its head, and a closing brace followed by else shares a
// statement with it.
TEST_F(JavaSourceTest, BlockBodiesAreOneLevelDeeperAndTheirBraceJoinsTheElse) {
    build(inMethod("if (a) { x(); } else if (b) { y(); } else { z(); }\nw();"));
    EXPECT_EQ((Lines{"1: if ( a ) {", "2: x ( ) ;", "1: } else if ( b ) {", "2: y ( ) ;",
                     "1: } else {", "2: z ( ) ;", "1: }", "1: w ( ) ;"}),
              body());
}

// With no braces, the head and its single statement are separate statements at the same level.
TEST_F(JavaSourceTest, BraceLessBodiesStayAtTheLevelOfTheirHead) {
    build(inMethod("if (a) x(); else if (b) y(); else z();\nfor (;;) f();\nwhile (c) g();"));
    EXPECT_EQ((Lines{"1: if ( a )", "1: x ( ) ;", "1: else if ( b )", "1: y ( ) ;", "1: else",
                     "1: z ( ) ;", "1: for ( ; ; )", "1: f ( ) ;", "1: while ( c )", "1: g ( ) ;"}),
              body());
}

// Because the else has no brace, the closing brace cannot join it and stands as a statement of its
// own.
TEST_F(JavaSourceTest, BraceStandsAloneBeforeABraceLessElse) {
    build(inMethod("if (a) { x(); } else y();"));
    EXPECT_EQ((Lines{"1: if ( a ) {", "2: x ( ) ;", "1: }", "1: else", "1: y ( ) ;"}), body());
}

// An empty pair of braces opens no level and stays in the statement's text, so try {} finally {}
// is one statement.
TEST_F(JavaSourceTest, EmptyBlocksStayInsideTheirStatement) {
    build(inMethod("if (a) {} else { b(); }\ntry {} finally {}"));
    EXPECT_EQ((Lines{"1: if ( a ) { } else {", "2: b ( ) ;", "1: }", "1: try { } finally { }"}),
              body());
}

// The closing brace of a do joins its while clause, each catch and finally joins the brace before
// it, and a label is a statement of its own ahead of its loop.
TEST_F(JavaSourceTest, DoWhileTryAndLabelsCloseWithTheirOwnClause) {
    build(
        inMethod("do { a(); } while (b);\nouter: for (;;) { break outer; }\n"
                 "try { c(); } catch (E e) { d(); } finally { f(); }"));
    EXPECT_EQ((Lines{"1: do {", "2: a ( ) ;", "1: } while ( b ) ;", "1: outer :",
                     "1: for ( ; ; ) {", "2: break outer ;", "1: }", "1: try {", "2: c ( ) ;",
                     "1: } catch ( E e ) {", "2: d ( ) ;", "1: } finally {", "2: f ( ) ;", "1: }"}),
              body());
}

// The switch head is printed without its brace, the case labels and their statements sit one level
// deeper, and a block under a label opens a third level; the closing brace of the switch returns
// to level 1.
TEST_F(JavaSourceTest, SwitchLeavesItsOpeningBraceToThePluginAndLabelsAreOneLevelDeeper) {
    build(inMethod("switch (k) {\ncase 1:\ncase 2: { a(); break; }\ndefault: b();\n}\nc();"));
    EXPECT_EQ((Lines{"1: switch ( k )", "2: case 1 :", "2: case 2 :", "2: {", "3: a ( ) ;",
                     "3: break ;", "2: }", "2: default :", "2: b ( ) ;", "1: }", "1: c ( ) ;"}),
              body());
}

// An arrow rule with an expression is one statement, while a rule with a block splits into the
// label, the brace and the block's statements.
TEST_F(JavaSourceTest, ArrowRulesAreOneStatementOrALabelWithABlock) {
    build(inMethod("switch (k) {\ncase 1 -> a();\ndefault -> { b(); }\n}"));
    EXPECT_EQ((Lines{"1: switch ( k )", "2: case 1 -> a ( ) ;", "2: default ->", "2: {",
                     "3: b ( ) ;", "2: }", "1: }"}),
              body());
}

// The empty lambda and the switch expression in the initializer of y open no level, unlike the
// switch statement of the previous test.
TEST_F(JavaSourceTest, LambdaBlocksAndAnonymousAndLocalClassBodiesOpenALevel) {
    build(
        inMethod("run(() -> {\n a();\n}, () -> {\n b(() -> {\n c();\n });\n}, () -> {});\n"
                 "Object o = new Object() {\n int x;\n void f() {\n g();\n }\n};\n"
                 "class L {\n L() {\n super();\n }\n}\ninterface I {\n void h();\n}\n"
                 "int y = switch (z) { default -> { yield 1; } };"));
    EXPECT_EQ((Lines{"1: run ( ( ) -> {",
                     "2: a ( ) ;",
                     "1: } , ( ) -> {",
                     "2: b ( ( ) -> {",
                     "3: c ( ) ;",
                     "2: } ) ;",
                     "1: } , ( ) -> { } ) ;",
                     "1: Object o = new Object ( ) {",
                     "2: int x ;",
                     "2: void f ( ) {",
                     "3: g ( ) ;",
                     "2: }",
                     "1: } ;",
                     "1: class L {",
                     "2: L ( ) {",
                     "3: super ( ) ;",
                     "2: }",
                     "1: }",
                     "1: interface I {",
                     "2: void h ( ) ;",
                     "1: }",
                     "1: int y = switch ( z ) { default -> { yield 1 ; } } ;"}),
              body());
}

// A comment on the same line as code joins that statement, and a comment on a line of its own
// becomes a statement.
TEST_F(JavaSourceTest, CommentsJoinTheStatementOnTheirLineOrStandAlone) {
    build(inMethod("a(); // after a\n// own line\nif (x) // why\n    b();"));
    EXPECT_EQ(
        (Lines{"1: a ( ) ; // after a", "1: // own line", "1: if ( x ) // why", "1: b ( ) ;"}),
        body());
    EXPECT_EQ("/* after a */", host::nodeTextOf(leaf("// after a")));
    EXPECT_EQ(host::kKindNote, leaf("// own line").kind);
}

// The text's lines are 1 class T, 2 void m, 3 if, 4 x(), 5 the closing brace, 6 and 7 the outer
// braces; the body's statements are if (level 1), x (level 2) and the closing brace (level 1).
TEST_F(JavaSourceTest, NeighboursGiveLevelsAndLines) {
    build(inMethod("if (a) {\n    x();\n}"));
    // The class header, its block, the method header, the method body.
    ASSERT_EQ(StepKind::kBody, steps[3].kind);
    const auto& list = steps[3].statements;
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(0, list[0].prevLevel);
    EXPECT_EQ(2, list[0].nextLevel);
    EXPECT_EQ(1, list[1].prevLevel);
    EXPECT_EQ(-1, list[2].nextLevel);
    EXPECT_EQ(-1, list[2].nextLine);
    EXPECT_EQ(5, list[1].nextLine);
    EXPECT_EQ(3, list[1].prevLine);
    EXPECT_EQ(2, list[0].prevLine);
    // The method header ends on line 2 and the body starts on line 3.
    EXPECT_EQ(3, steps[2].statements[0].nextLine);
}

// In the brace-less layout the body's statements are if (a), x();, else if (b) and y();, so index
// 2 is the else if.
TEST_F(JavaSourceTest, ElseIfIsOneFirstToken) {
    build(inMethod("if (a) x(); else if (b) y();"));
    const host::Statement& elseIf = steps[3].statements[2];
    host::HostStatement stmt(source.leaves(), elseIf);
    // A token obtained from getFirstToken is returned through releaseToken, and the final
    // outstanding() check expects zero once this is done.
    tala::IToken* first = stmt.getFirstToken();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("else if", first->getText());
    stmt.releaseToken(first);
    std::vector<std::string> texts;
    // The traversal gives the merged "else if" as one token followed by the condition's tokens;
    // the zero outstanding count afterwards shows that it leaves no token unreleased.
    stmt.traverseToken([&](tala::IToken* token) {
        texts.push_back(token->getText());
        return 0;
    });
    EXPECT_EQ((Lines{"else if", "(", "b", ")"}), texts);
    EXPECT_EQ(0, stmt.outstanding());
}

TEST_F(JavaSourceTest, TypedReceiversGiveTheirTypeToTheMethodAndStayVariables) {
    build(
        "import net.olddb.Session;\nclass T {\n  Session field;\n"
        "  void m(Session param, Object raw) {\n    Session local = null;\n    var made = new "
        "Session();\n"
        "    local.a(); param.b(); field.c(); this.field.d(); ((Session) raw).e(); made.f();\n  "
        "}\n}\n");
    // Each receiver kind appears here once: a local, a parameter, a field, this.field, a cast and
    // a var set from new; each must give net.olddb.Session as the owner of the method called on
    // it.
    for (const char* method : {"a", "b", "c", "d", "e", "f"}) {
        EXPECT_EQ(host::kKindMethod, leaf(method).kind) << method;
        EXPECT_EQ(std::string("net.olddb.Session.") + method, leaf(method).qualified) << method;
    }
    // Occurrence 0 of local and of param is the declaration, so occurrence 1 is the use as a
    // receiver.
    EXPECT_EQ(host::kKindVariable, leaf("local", 1).kind);
    EXPECT_EQ(host::kKindVariable, leaf("param", 1).kind);
    // Occurrence 1 of field is the bare field.c(), which is the class's own member; occurrence 2
    // follows this. and is a plain member.
    EXPECT_EQ(host::kKindOwnMember, leaf("field", 1).kind);
    EXPECT_EQ(host::kKindMember, leaf("field", 2).kind);
    // Occurrence 0 of Session is in the import; occurrence 1 is the field's type, a class in type
    // position.
    EXPECT_EQ(host::kKindClass, leaf("Session", 1).kind);
}

TEST_F(JavaSourceTest, ConstantsAfterAClassAreMembersAndNestedTypesAreClasses) {
    build(
        "import net.olddb.Session;\nclass T {\n  int x = Session.DEFAULT_TIMEOUT;\n"
        "  Object y = Session.Kind.READ;\n  Object z = Session.open(\"u\");\n}\n");
    // Used as the qualifier of an expression, Session is a class reference, not the class kind
    // that the type position of the previous test gives.
    EXPECT_EQ(host::kKindClassRef, leaf("Session", 1).kind);
    EXPECT_EQ("net.olddb.Session", leaf("Session", 1).qualified);
    EXPECT_EQ(host::kKindMember, leaf("DEFAULT_TIMEOUT").kind);
    EXPECT_EQ("net.olddb.Session.DEFAULT_TIMEOUT", leaf("DEFAULT_TIMEOUT").qualified);
    // The nested type Kind is a class reference as well, and READ takes the full chain
    // net.olddb.Session.Kind.READ as its name.
    EXPECT_EQ(host::kKindClassRef, leaf("Kind").kind);
    EXPECT_EQ(host::kKindMember, leaf("READ").kind);
    EXPECT_EQ("net.olddb.Session.Kind.READ", leaf("READ").qualified);
    EXPECT_EQ("net.olddb.Session.open", leaf("open").qualified);
}

TEST_F(JavaSourceTest, DottedNamesSplitIntoPackagePartsAndAClass) {
    build("class T {\n  net.olddb.Session s;\n  Object o = net.olddb.Util.make();\n}\n");
    // In a written-out name every part before the class is a plain name, and only the class part
    // carries the whole qualified name.
    EXPECT_EQ(host::kKindName, leaf("net").kind);
    EXPECT_EQ(host::kKindName, leaf("olddb").kind);
    EXPECT_EQ(host::kKindClassRef, leaf("Session").kind);
    EXPECT_EQ("net.olddb.Session", leaf("Session").qualified);
    // Occurrence 1 of net starts the second written-out name, the one in the initializer of o.
    EXPECT_EQ(host::kKindName, leaf("net", 1).kind);
    EXPECT_EQ(host::kKindClassRef, leaf("Util").kind);
    EXPECT_EQ("net.olddb.Util.make", leaf("make").qualified);
}

TEST_F(JavaSourceTest, OnDemandImportsResolveThroughTheTreeTheJdkAndThenTheRules) {
    // Both tables are filled: the names by package and the set of qualified names.
    types.byPackage["app"].insert("Result");
    types.qualifiedNames.insert("app.Result");
    build(
        "package app;\nimport java.util.*;\nimport net.olddb.*;\nclass T {\n"
        "  List<Session> a;\n  Result b;\n  Unknown c;\n  String d;\n}\n");
    // List comes from the JDK through java.util.*, String from java.lang without an import, and
    // Result from the tree's entry for app, the file's own package.
    EXPECT_EQ("java.util.List", leaf("List").qualified);
    EXPECT_EQ("net.olddb.Session", leaf("Session").qualified);
    EXPECT_EQ("app.Result", leaf("Result").qualified);
    // Unknown is known to neither the tree nor the JDK, yet the rule package net.olddb still
    // qualifies it through the on-demand import.
    EXPECT_EQ("net.olddb.Unknown", leaf("Unknown").qualified);
    EXPECT_EQ("java.lang.String", leaf("String").qualified);
}

TEST_F(JavaSourceTest, OnDemandImportOutsideTheRulesSuppliesNothing) {
    rules.packageKeywords = {"otherdb"};
    build("import net.olddb.*;\nclass T { Session s; }\n");
    // When a name is left unresolved, its qualified name stays equal to its text.
    EXPECT_EQ("Session", leaf("Session").qualified);
}

TEST_F(JavaSourceTest, UnknownReceiversAndStaticImportsAndOwnMethods) {
    build(
        "import static net.olddb.Util.connect;\nimport net.olddb.Session;\nclass T {\n"
        "  Session own() { return null; }\n  void m() {\n    connect();\n    open().run();\n"
        "    own().close();\n    helper();\n  }\n}\n");
    // Occurrence 0 of connect is in the static import; occurrence 1 is the bare call, which takes
    // the imported owner.
    EXPECT_EQ("net.olddb.Util.connect", leaf("connect", 1).qualified);
    // open() resolves to nothing, so the call on its result has no owner, while own() is declared
    // to return Session, which gives close its owner.
    EXPECT_EQ("run", leaf("run").qualified);
    EXPECT_EQ("net.olddb.Session.close", leaf("close").qualified);
    // A bare call to an undeclared method is given the enclosing class T as its owner.
    EXPECT_EQ("T.helper", leaf("helper").qualified);
}

TEST_F(JavaSourceTest, ImportsCarryTheWholeNameOnTheirLastPart) {
    build("import net.olddb.Session;\nimport net.olddb.*;\nclass T {}\n");
    EXPECT_EQ(host::kKindName, leaf("net").kind);
    EXPECT_EQ(host::kKindClassRef, leaf("Session").kind);
    EXPECT_EQ("net.olddb.Session", leaf("Session").qualified);
    // In the on-demand import the last part is olddb (occurrence 0 is in the single import), and
    // it carries the package name net.olddb.
    EXPECT_EQ(host::kKindClassRef, leaf("olddb", 1).kind);
    EXPECT_EQ("net.olddb", leaf("olddb", 1).qualified);
    // The first step's first statement is the single import, which is kept as an import
    // declaration.
    EXPECT_EQ(host::kStmtImportDecl, steps[0].statements[0].kind);
}

TEST_F(JavaSourceTest, TheFilesOwnPackageIsNeverAPlainName) {
    // A plain name equal to a keyword would be vendor code without a rule.
    build("package com.acme.olddb;\nclass T {}\n");
    EXPECT_EQ(host::kKindOther, leaf("olddb").kind);
    EXPECT_EQ(host::kKindOther, leaf("com").kind);
}

TEST_F(JavaSourceTest, SyntaxErrorsAreReportedWithTheirLine) {
    EXPECT_FALSE(source.parse("class T {\n  void m( {\n}\n"));
    // find returning 0 means the reason begins with the line prefix.
    EXPECT_EQ(0u, source.reason().find("line 2: "));
}

// The grammar reads "@interfaceM" as "@interface M"; Java reads one name
// there, and the text is no Java.
TEST_F(JavaSourceTest, NamesThatTheGrammarCutsDifferentlyFromJavaAreNamed) {
    // In each case, why is either the exact reason expected from namesAsLexed or empty when the
    // text has no such name.
    const struct {
        const char* text;
        const char* why;  // empty: every name is one token
    } cases[] = {
        {"class T {\n  public @interfaceM {}\n}\n",
         "line 2: a keyword runs into the name \"interfaceM\""},
        {"class T {\n  public @interface M {}\n  sealed interface I permits J {}\n"
         "  non-sealed class J implements I {}\n"
         "  List<List<String>> m() { return null; } // x.y\n"
         "  double d = .5 + 1e3; String s = \"@interfaceM\";\n}\n",
         ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ASSERT_TRUE(source.parse(text)) << text;
        std::string why;
        // namesAsLexed is expected to return true exactly when why is empty, and otherwise to fill
        // in the reason.
        EXPECT_EQ(*c.why == '\0', source.namesAsLexed(why)) << text;
        EXPECT_EQ(c.why, why) << text;
    }
    // The layout step holds the plug-in's tokens to the same, where they
    // stand in the restored text.
    std::string original = "class T {\n  @Old\n  public @interface M {}\n}\n";
    ASSERT_TRUE(source.parse(original));
    std::string restored;
    std::string reason;
    // restoreFile is expected to refuse the result and to wrap the name message into its own
    // reason.
    EXPECT_EQ(host::Restored::kFailed,
              host::restoreFile(original, source, "class T {\n@New public @interfaceM {}\n}\n",
                                restored, reason));
    EXPECT_EQ("the restored text does not parse (line 3: a keyword runs into the name "
              "\"interfaceM\")",
              reason);
}

TEST_F(JavaSourceTest, TokensKeepTheirSpacingAndCarriageReturnsLeaveComments) {
    build("class T {\r\n  int a =  1; // c\r\n\r\n  int b;\r\n}\r\n");
    // The two blanks before = set blank but not newLine, since = follows int a on the same line.
    EXPECT_TRUE(leaf("=").blank);
    EXPECT_FALSE(leaf("=").newLine);
    // Occurrence 1 of int comes after the empty CR LF line, so it has both a line break and a
    // blank line before it; the first int has the line break only.
    EXPECT_TRUE(leaf("int", 1).newLine);
    EXPECT_TRUE(leaf("int", 1).blankLine);
    EXPECT_FALSE(leaf("int").blankLine);
    // The comment's text stops before the carriage return.
    EXPECT_EQ("// c", leaf("// c").text);
    EXPECT_TRUE(leaf("{").bracket);
}

TEST_F(JavaSourceTest, EveryJavaLineEndEndsALineComment) {
    struct LineEnd {
        const char* name;
        const char* text;
        int callLine;
    };
    const LineEnd lineEnds[] = {
        {"LF", "\n", 2},           {"CR LF", "\r\n", 2}, {"lone CR", "\r", 2},
        {"CR CR LF", "\r\r\n", 3}, {"LF CR", "\n\r", 3},
    };
    for (const LineEnd& end : lineEnds) {
        SCOPED_TRACE(end.name);
        build(std::string("class T { void m() { // c") + end.text + "g(); } }");
        EXPECT_EQ("// c", leaf("// c").text);
        // If the comment ran past the line end, g would be swallowed into it; instead g must be
        // its own leaf and a method call.
        EXPECT_FALSE(leaf("g").comment);
        EXPECT_EQ(host::kKindMethod, leaf("g").kind);
        EXPECT_EQ(end.callLine, leaf("g").line);
    }
}

// Every field of the grammar is found by its name, and nothing else is.
TEST(SyntaxNodesTest, EveryFieldIsFoundByItsName) {
    // The grammar is tree-sitter's Java language, whose field ids run from 1 up to the field
    // count, 0 meaning no field.
    const TSLanguage* language = tree_sitter_java();
    uint32_t count = ts_language_field_count(language);
    // Requiring more than 30 fields keeps the loop below from passing with nothing to check.
    ASSERT_GT(count, 30u);
    for (uint32_t id = 1; id <= count; ++id) {
        const char* name = ts_language_field_name_for_id(language, static_cast<TSFieldId>(id));
        EXPECT_EQ(id, host::fieldIdOf(name)) << name;
        // A name with one extra character must give 0, so a lookup by prefix would fail this
        // check.
        EXPECT_EQ(0, host::fieldIdOf(std::string(name) + "?")) << name;
    }
    EXPECT_EQ(0, host::fieldIdOf(""));
}

// Every node of a parse as "symbol start end", in order.
std::string shapeOf(const JavaSource& parsed) {
    std::string shape;
    // The cursor walks every node, named or anonymous, in pre-order; each line records the node's
    // type and byte range, so two parses compare equal only if their trees match node for node.
    TSTreeCursor cursor = ts_tree_cursor_new(parsed.root());
    for (bool walking = true; walking;) {
        TSNode node = ts_tree_cursor_current_node(&cursor);
        shape += std::string(ts_node_type(node)) + " " + std::to_string(ts_node_start_byte(node)) +
                 " " + std::to_string(ts_node_end_byte(node)) + "\n";
        // Descend first; otherwise climb until a next sibling exists. goto_parent fails at the
        // root, which ends the walk.
        if (ts_tree_cursor_goto_first_child(&cursor)) continue;
        while (walking && !ts_tree_cursor_goto_next_sibling(&cursor))
            walking = ts_tree_cursor_goto_parent(&cursor);
    }
    ts_tree_cursor_delete(&cursor);
    return shape;
}

// Parses from the memory of a file's scope are the parses without it: with
// a scope inside (a file read for its members), an edited parse that shares
// the first one's tree, and blocks freed and handed out again; and so are
// those of the next scope, from the same chunks.
TEST(TreeMemoryTest, ParsesAreTheSameFromAScopesMemory) {
    // 3000 methods make a tree large enough to need many memory blocks.
    std::string text = "class T {\n";
    for (int i = 0; i < 3000; ++i)
        text += "  int f" + std::to_string(i) + "(int a) { return g(a, new int[] {" +
                std::to_string(i) + "}) + (a > 1 ? h(a - 1) : 0); }\n";
    text += "}\n";
    // The first call's g becomes gg: the same bytes in both texts, one more.
    unsigned at = static_cast<unsigned>(text.find("g(a"));
    std::string edited = text;
    edited.replace(at, 1, "gg");
    std::vector<host::TextEdit> edits = {{at, at + 1, at, at + 2}};
    const std::string small = "class U { int x; }";
    // These three parses run outside any memory scope and give the shapes the scoped parses must
    // match.
    JavaSource plain, plainEdited, plainSmall;
    ASSERT_TRUE(plain.parse(text));
    ASSERT_TRUE(plainEdited.parse(edited));
    ASSERT_TRUE(plainSmall.parse(small));
    // The second pass starts a new scope after the first one has ended, so its parses come from
    // chunks that were already used once.
    for (int scope = 0; scope < 2; ++scope) {
        // memory is declared before the sources, so C++ destroys the sources first and the scope
        // outlives every tree parsed in it.
        host::TreeMemoryScope memory;
        JavaSource source, restored;
        ASSERT_TRUE(source.parse(text));
        {
            // The inner scope ends at the closing brace, before the edited parse; the outer trees
            // must come through its release intact.
            host::TreeMemoryScope inner;
            JavaSource members;
            ASSERT_TRUE(members.parse(small));
            EXPECT_EQ(shapeOf(plainSmall), shapeOf(members));
        }
        // parseEdited starts from source's tree, so the check on source's shape afterwards shows
        // that sharing the tree left the first parse unchanged.
        ASSERT_TRUE(restored.parseEdited(source, edited, edits));
        EXPECT_EQ(shapeOf(plain), shapeOf(source));
        EXPECT_EQ(shapeOf(plainEdited), shapeOf(restored));
    }
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// One name of a small file and what resolution makes of it: its kind, its
// qualified name, and the kind it stands for when left unresolved (0 when
// resolved). In exact mode, the compiler's record of the name: its kind
// letter and owner (and a name other than the text), as the helper writes
// them.
struct NameCase {
    // what doubles as the test's name in INSTANTIATE_TEST_SUITE_P and as its printed value.
    const char* what;
    const char* source;
    const char* text;
    // Counts matches of text from 0, in the same way as the fixture's leaf().
    int occurrence;
    int kind;
    const char* qualified;
    // The kind expected when the name is left unresolved, for example kKindMethod for encode when
    // Codec resolves to nothing, with qualified then equal to the bare text.
    int unresolved;
    const char* record = nullptr;
};

// gtest prints a parameter through PrintTo in failure messages; only the case name is printed.
void PrintTo(const NameCase& named, std::ostream* out) {
    *out << named.what;
}

class NameResolutionTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameResolutionTest, ResolvesTheName) {
    const NameCase& named = GetParam();
    host::JavaSource source;
    host::TreeTypes types;
    host::RuleFacts rules{{"olddb"}, {}, {}};
    ASSERT_TRUE(source.parse(named.source)) << source.reason();
    host::resolveNames(source, types, rules);
    // left goes negative after the wanted match, so later matches never satisfy the test and found
    // keeps the right leaf.
    int left = named.occurrence;
    const host::Leaf* found = nullptr;
    for (const host::Leaf& leaf : source.leaves()) {
        if (leaf.text == named.text && left-- == 0) found = &leaf;
    }
    ASSERT_NE(nullptr, found) << named.text;
    if (named.record != nullptr) {
        std::string record = named.record;
        // The search starts at index 2, after the kind letter and its tab, so tab is the one
        // before an optional name and npos when there is none.
        size_t tab = record.find('\t', 2);
        // A record line is letter, start byte, end byte, owner and name, separated by tabs;
        // "M\tnet.olddb.Result" gives owner net.olddb.Result and the leaf's own text, while
        // "M\tnet.olddb.Result\ttexts" gives the name texts.
        std::string line = record.substr(0, 1) + "\t" + std::to_string(found->startByte) + "\t" +
                           std::to_string(found->endByte) + "\t" + record.substr(2, tab - 2) +
                           "\t" + (tab == std::string::npos ? found->text : record.substr(tab + 1));
        std::vector<host::NameRecord> records(1);
        ASSERT_TRUE(host::parseNameRecord(line, records[0])) << line;
        // The leaf is taken again by its index once the second resolution, the one with the
        // record, has run on the already resolved source, so the checks read the leaf as that call
        // leaves it.
        size_t index = static_cast<size_t>(found - source.leaves().data());
        host::resolveNames(source, types, rules, &records);
        found = &source.leaves()[index];
    }
    EXPECT_EQ(named.kind, found->kind);
    EXPECT_EQ(named.qualified, found->qualified);
    EXPECT_EQ(named.unresolved, found->unresolved);
}

// In each case, a kind of 0 for unresolved means that resolution succeeded.
const NameCase kNameCases[] = {
    // TypeResolver: a package part is no class of a vendor package imported
    // on demand; a capitalised name is.
    {"PackageBesideOnDemandImport",
     "import net.olddb.*;\nclass T { void m() { net.olddb.Tools.shutdown(); } }\n", "shutdown", 0,
     host::kKindMethod, "net.olddb.Tools.shutdown", 0},
    {"ClassFromOnDemandImport", "import net.olddb.*;\nclass T { Session s; }\n", "Session", 0,
     host::kKindClass, "net.olddb.Session", 0},
    // A static on-demand import imports members, not types.
    {"NoTypeFromStaticOnDemandImport",
     "import static net.olddb.OldTypes.*;\nclass T { void m(Codec c) { c.encode(); } }\n", "encode",
     0, host::kKindMethod, "encode", host::kKindMethod},
    // MemberLookup: static on-demand imports after the enclosing classes.
    {"BareCallFromStaticOnDemandImport",
     "import static net.olddb.Tools.*;\nclass T { void m() { shutdown(); } }\n", "shutdown", 0,
     host::kKindMethod, "net.olddb.Tools.shutdown", 0},
    {"OwnMethodBeforeStaticOnDemandImport",
     "import static net.olddb.Tools.*;\nclass T { void m() { shutdown(); } void shutdown() {} }\n",
     "shutdown", 0, host::kKindMethod, "T.shutdown", 0},
    {"BareConstantFromStaticOnDemandImport",
     "import static net.olddb.OldTypes.*;\nclass T { int k = VARCHAR2; }\n", "VARCHAR2", 0,
     host::kKindOwnMember, "net.olddb.OldTypes.VARCHAR2", 0},
    {"VendorSuperclassAndStaticImportIsUnknown",
     "import static net.olddb.Tools.*;\nimport net.olddb.Base;\n"
     "class T extends Base { void m() { shutdown(); } }\n",
     "shutdown", 0, host::kKindMethod, "shutdown", host::kKindMethod},
    // The JDK declares some members of vendor classes.
    {"ObjectMethodOnVendorType",
     "import net.olddb.Session;\nclass T { String m(Session s) { return s.toString(); } }\n",
     "toString", 0, host::kKindMethod, "java.lang.Object.toString", 0},
    {"ThrowableMethodOnCaughtVendorType",
     "import net.olddb.OldError;\n"
     "class T { void m() { try { n(); } catch (OldError e) { e.getMessage(); } } void n() {} }\n",
     "getMessage", 0, host::kKindMethod, "java.lang.Throwable.getMessage", 0},
    {"ThrowableMethodOnVendorTypeNotCaught",
     "import net.olddb.OldError;\nclass T { void m(OldError e) { e.getMessage(); } }\n",
     "getMessage", 0, host::kKindMethod, "net.olddb.OldError.getMessage", 0},
    {"IterableMethodOnIteratedVendorType",
     "import net.olddb.Batch;\n"
     "class T { void m(Batch b) { for (String s : b) {} b.iterator(); } }\n",
     "iterator", 0, host::kKindMethod, "java.lang.Iterable.iterator", 0},
    // ExpressionTypes: a value of a type nothing resolves has no owner.
    {"MemberOfUnresolvedType", "class T { void m(Codec c) { c.encode(); } }\n", "encode", 0,
     host::kKindMethod, "encode", host::kKindMethod},
    // Classifier: an annotation's element is a method of its type.
    {"AnnotationElement", "import net.olddb.Audited;\n@Audited(level = 2)\nclass T {}\n", "level",
     0, host::kKindMethod, "net.olddb.Audited.level", 0},
    {"QualifiedAnnotationElement", "@net.olddb.Audited(level = 2)\nclass T {}\n", "level", 0,
     host::kKindMethod, "net.olddb.Audited.level", 0},
    // ExactNames: the compiler's records, with the host's kinds.
    {"ExactChainedCall",
     "import net.olddb.Session;\nclass T { String m(Session s) { return s.run(\"q\").text(1); } "
     "}\n",
     "text", 0, host::kKindMethod, "net.olddb.Result.text", 0, "M\tnet.olddb.Result"},
    {"ExactRecordOfAnotherNameIsLeftOut",
     "import net.olddb.Session;\nclass T { String m(Session s) { return s.run(\"q\").text(1); } "
     "}\n",
     "text", 0, host::kKindMethod, "text", host::kKindMethod, "M\tnet.olddb.Result\ttexts"},
    {"ExactUnresolvedKeepsTheHostsAnswer", "class T { void m(Codec c) { c.encode(); } }\n",
     "encode", 0, host::kKindMethod, "encode", host::kKindMethod, "U\t-"},
    {"ExactVendorClassStandingAlone", "class T { Session s; }\n", "Session", 0, host::kKindClass,
     "net.olddb.Session", 0, "C\tnet.olddb"},
    {"ExactOtherClassStandingAloneIsAReference", "class T { Session s; }\n", "Session", 0,
     host::kKindClassRef, "corpus.own.Session", 0, "C\tcorpus.own"},
    {"ExactFieldWithoutReceiver", "class T { int m() { return limit; } }\n", "limit", 0,
     host::kKindOwnMember, "net.olddb.Base.limit", 0, "F\tnet.olddb.Base"},
    {"ExactFieldAfterReceiver", "class T { int m(Codec c) { return c.limit; } }\n", "limit", 0,
     host::kKindMember, "net.olddb.Codec.limit", 0, "F\tnet.olddb.Codec"},
    {"ExactArrayLengthIsTheLanguages", "class T { int m(Session[] a) { return a.length; } }\n",
     "length", 0, host::kKindMember, "length", 0, "F\tnet.olddb.Session[]"},
    {"ExactLocalIsAVariable", "class T { int limit; int m() { return limit; } }\n", "limit", 1,
     host::kKindVariable, "limit", 0, "L\t-"},
    {"ExactOverrideWithoutAnnotation",
     "import net.olddb.*;\nclass T extends Session { public Result run(String q) { return null; } "
     "}\n",
     "run", 0, host::kKindMethod, "net.olddb.Session.run", 0, "O\tnet.olddb.Session"},
    {"ExactMethodThatOverridesNothing",
     "import net.olddb.*;\nclass T extends Session { public Result run(Object q) { return null; } "
     "}\n",
     "run", 0, host::kKindDeclared, "run", 0, "D\tT"},
    {"ExactObjectsMethodStaysDeclared", "class T { public String toString() { return \"\"; } }\n",
     "toString", 0, host::kKindDeclared, "toString", 0, "O\tjava.lang.Object"},
    {"ExactUseRecordOnADeclarationIsLeftOut", "class T { void limit() {} }\n", "limit", 0,
     host::kKindDeclared, "limit", 0, "F\tT"},
};

// gtest uses the returned string as the test name, so each what must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, NameResolutionTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.what);
                         });

// The types a file's bytes declare, as the parse names them: what the
// lexer must not take for a declaration (a class literal, a record that is
// a name, words in comments and literals) and what it must nest.
struct LightCase {
    const char* what;
    const char* text;
    const char* package;
    std::vector<std::string> types;
};

// Local classes and classes inside anonymous bodies are named under the enclosing top-level type,
// as A.L and A.N, and an enum constant's body declares no type.
const LightCase kLightCases[] = {
    {"NestedLocalAndAnonymous",
     "package a.b;\nclass A { interface I {} void m() { class L {} new Object() { class N {} }; } }\n"
     "enum E { X { void f() {} }; record R(int r) { } }\n",
     "a.b", {"A", "A.I", "A.L", "A.N", "E", "E.R"}},
    {"NotDeclarations",
     "package p; /* class C1 { */ class A { // class C2\n"
     "  String s = \"class C3 {\"; char c = '{'; String t = \"\"\"\n class C4 { \\\"\"\" }\n\"\"\";\n"
     "  Class<?> k = A.class; Object record = null; void record(int x) { record = x; }\n"
     "  @interface Tag { int[] v() default {1}; } }\n",
     "p", {"A", "A.Tag"}},
    {"HeadersWithBracesInAnnotations",
     "@Ann({1, 2}) class A<T extends Comparable<T>> extends @Ann({3}) B implements C { class D {} }\n"
     "sealed interface S permits A {} record P<T>(T t) implements S { static class Q {} }\n",
     "", {"A", "A.D", "S", "P", "P.Q"}},
};

void PrintTo(const LightCase& lightCase, std::ostream* out) {
    *out << lightCase.what;
}

class LightScanTest : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightScanTest, FindsTheDeclaredTypes) {
    // lightScan works on the raw bytes alone, with no parse, and gives the package and the type
    // names nested with dots.
    host::LightScan scan = host::lightScan(GetParam().text);
    EXPECT_EQ(GetParam().package, scan.package);
    EXPECT_EQ(GetParam().types, scan.types);
    // Its tokens counted as the layout step's lexer counts them, comments too.
    EXPECT_EQ(host::lexedTokenCount(GetParam().text), scan.lexedTokens);
    // And as the parse does.
    JavaSource source;
    ASSERT_TRUE(source.parse(GetParam().text)) << source.reason();
    host::TreeTypes declared;
    // Empty rule facts are passed, so only the file's own declarations matter here.
    host::collectDeclarations(source, declared, host::RuleFacts{});
    // The scan's names get the package prefix, none when the package is empty, to compare with the
    // parse's qualified names; being a set, the comparison ignores order, which the vector check
    // above does not.
    std::set<std::string> types;
    for (const std::string& type : scan.types)
        types.insert(scan.package.empty() ? type : scan.package + "." + type);
    EXPECT_EQ(declared.qualifiedNames, types);
}

INSTANTIATE_TEST_SUITE_P(Bytes, LightScanTest, ::testing::ValuesIn(kLightCases),
                         [](const ::testing::TestParamInfo<LightCase>& info) {
                             return std::string(info.param.what);
                         });

// An operator of more than one character is one token, the longest that
// fits; ">" always stands alone.
TEST(LightScanTest, OperatorsAreTheLongestThatFit) {
    // A ">" never combines: >>= is cut into >, > and =, while on the left side <<= stays one
    // token.
    const std::pair<const char*, const char*> cases[] = {
        {"a<<=b<<c<=d<e", "a <<= b << c <= d < e"},
        {"a>>=b>=c", "a > > = b > = c"},
        {"a...b.c", "a ... b . c"},
        {"a==b!=c=!d", "a == b != c = ! d"},
        {"a&&b&=c&d||e|=f|g", "a && b &= c & d || e |= f | g"},
        {"a++b+=c+d--e->f-=g-h", "a ++ b += c + d -- e -> f -= g - h"},
        {"a::b:c*=d*e/=f/g%=h%i^=j^k-", "a :: b : c *= d * e /= f / g %= h % i ^= j ^ k -"},
    };
    for (const auto& [text, tokens] : cases) {
        std::string cut;
        host::forEachLexedToken(text, [&](const host::TextToken& token) {
            cut += (cut.empty() ? "" : " ") + std::string(token.text);
        });
        EXPECT_EQ(tokens, cut) << text;
    }
}

// The declarations' text keeps every token outside the bodies as it is
// (a shift stays one, a comment in a string stays), and makes what lies
// between two tokens one blank, or one line break where it held one.
TEST(LightScanTest, TheDeclarationsTextKeepsTheTokensOutsideTheBodies) {
    // Method bodies and array initializers are emptied to "{ }", comments are dropped, and a blank
    // line collapses into one line break.
    const std::pair<std::string, std::string> cases[] = {
        {"class A { int x = 1 >> 2; /* c */ String s = \"/*\";\n\n  void f() { g(); } // e\n"
         "  int[] y = {1}; char q = '\\''; }\n",
         "class A { int x = 1 >> 2; String s = \"/*\";\nvoid f() { }\nint[] y = { }; char q = "
         "'\\''; }"},
        {"class B{void f(){}}/**/class C{String t = \"\"\"\n  a\n  \"\"\";}",
         "class B{void f(){}} class C{String t = \"\"\"\n  a\n  \"\"\";}"},
        // Braces that do not close: the text as it is.
        {"class D { void f() {", "class D { void f() {"},
    };
    for (const auto& [text, declarations] : cases)
        EXPECT_EQ(declarations, host::withoutBodies(text, host::lightScan(text))) << text;
}

// The members text leaves out the imports in their plainest form, for a
// list in order, named as Java reads them; the throws clauses
// but one of more than names; and the modifiers but static and default.
// It marks where its type declarations and throws clauses start.
TEST(LightScanTest, TheMembersTextLeavesOutImportsThrowsAndModifiers) {
    // Among the imports, a.record.F and "a.;" keep their place in the text, while the others,
    // including the one split by a comment, go to the list.
    std::string text =
        "package p;\nimport a.B;\nimport static a.C.d;\nimport a.b.*;\nimport static a.D.*;\n"
        "import a . /* c */\n E;\nimport a.record.F;\nimport a.;\n"
        "public class G { private static final int x; void f() throws A, b.C { } void g() "
        "throws @Q E; enum H {} }\n";
    host::MembersText members = host::membersText(text, host::lightScan(text));
    // private, public and final are dropped while static stays, throws A, b.C is dropped, and
    // throws @Q E is kept because it holds more than names.
    EXPECT_EQ("package p;\nimport a.record.F;\nimport a.;\nclass G { static int x; void f() { } "
              "void g() throws @Q E; enum H {} }",
              members.text);
    std::string listed;
    for (const host::LightImport& import : members.imports)
        listed += import.name + (import.isStatic ? " static" : "") +
                  (import.onDemand ? " *" : "") + ";";
    // The split import is listed as a.E, as Java reads it, with no blanks or comment.
    EXPECT_EQ("a.B;a.C.d static;a.b *;a.D static *;a.E;", listed);
    std::string marked;
    // Each mark is an offset into the members text, printed up to the next blank or dot; the marks
    // fall on record in the kept import, on class G, on the throws of g and on enum H.
    for (unsigned mark : members.typeMarks)
        marked += members.text.substr(mark, members.text.find_first_of(" .", mark) - mark) + ";";
    EXPECT_EQ("record;class;throws;enum;", marked);
}

}  // namespace
}  // namespace hosttest

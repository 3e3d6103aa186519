// The rules-script generator on small game sources written into a temporary folder: each fault
// of a source or a text table is reported with its file and line and makes no script; a good
// source gives the scripts the server reads, byte for byte; and the program the build runs
// exits non-zero on a fault and leaves what it made before untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/sys/temp_folder.h"
#include "tools/mkscripts/game_scripts.h"

namespace {

// Paths under the folder and their bytes; a path ending in '/' is a folder in place of a file.
using Files = std::vector<std::pair<std::string, std::string>>;

// Each entry is written in list order, so a later entry for the same path replaces an earlier one.
// The tests rely on this to lay a fault over an already written good game.
void WriteFiles(const TempFolder& folder, const Files& files) {
  for (const auto& [path, bytes] : files) {
    // Each slash ends one parent folder, from the outermost in: "g/lib/b.pli" makes "g", then
    // "g/lib", before the file itself is written.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      // A slash at the very end marks a folder entry. The file that may stand there must go first,
      // because mkdir cannot put a folder in its place: "g/texts_en.txt/" turns the good game's
      // table into something that cannot be read as a file.
      if (slash + 1 == path.size()) unlink((folder / path.substr(0, slash)).c_str());
      // The result is ignored on purpose: the folder often exists already from an earlier entry,
      // and mkdir then fails without harm.
      mkdir((folder / path.substr(0, slash)).c_str(), 0755);
    }
    if (path.back() != '/') WriteFileText(folder / path, bytes);
  }
}

// The game "g" with its source and both tables, each text used once.
Files GoodGame() {
  return {{"g/g.pls", "programInit\n{\nvoid LOOP()\n{\nsetText(1,\"@{hello}\");\n}\n}\n"},
          {"g/texts_fr.txt", "hello = Bonjour\n"},
          {"g/texts_en.txt", "hello = Hello\n"}};
}

// Makes the scripts of folder/<game> in French and English; the problems' texts with their
// paths taken from the folder.
std::vector<std::string> Make(const TempFolder& folder, const std::string& game, mkscripts::GameScripts* scripts) {
  // A fresh list for each call, so that problems of an earlier run on the same folder never mix
  // with these.
  mkscripts::SourceProblems problems;
  mkscripts::MakeGameScripts(folder / game, {"fr", "en"}, scripts, &problems);
  std::vector<std::string> texts;
  for (const mkscripts::SourceProblem& problem : problems) {
    std::string text = problem.Text();
    // The temporary folder's path differs from run to run, so every occurrence is cut out together
    // with its slash, leaving texts such as "g/g.pls:2: ..." that a table can hold. The loop ends
    // because each pass removes one occurrence.
    for (size_t at; (at = text.find(folder.Path() + "/")) != std::string::npos;) text.erase(at, folder.Path().size() + 1);
    texts.push_back(text);
  }
  return texts;
}

// A language without a script gives "(none)" and not an empty string, so a script that was never
// made cannot be confused with an empty one.
std::string ScriptOf(const mkscripts::GameScripts& game, const std::string& language) {
  for (const auto& [lang, bytes] : game.scripts) {
    if (lang == language) return bytes;
  }
  return "(none)";
}

// One row of the fault table. The problems are compared as a whole list, so their order and number
// count as much as their wording.
struct FaultCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  Files files;  // written over the good game
  std::vector<std::string> problems;
};

// The fixture holds no state: each row builds its own temporary folder in the test body.
class SourceFaults : public testing::TestWithParam<FaultCase> {};

// The good game is written first and the row's files over it, so whatever a row does not mention
// stays correct and the row's problems come from its own files alone.
TEST_P(SourceFaults, AreReportedWithTheirFileAndLineAndMakeNoScript) {
  TempFolder folder;
  WriteFiles(folder, GoodGame());
  WriteFiles(folder, GetParam().files);
  mkscripts::GameScripts game;
  EXPECT_EQ(Make(folder, "g", &game), GetParam().problems);
  // One fault is enough to withhold the scripts of both languages, even where only one language's
  // table is wrong.
  EXPECT_TRUE(game.scripts.empty());
}

const std::string kHelloLine = "setText(1,\"@{hello}\");\n";

INSTANTIATE_TEST_SUITE_P(Table, SourceFaults, testing::Values(
  FaultCase{"TextMissingInOneLanguage",
    {{"g/g.pls", kHelloLine + "createText(2,0,0,\"@{bye}\");\n"}, {"g/texts_fr.txt", "hello = Bonjour\nbye = Au revoir\n"}},
    {"g/g.pls:2: text \"bye\" is missing from texts_en.txt"}},
  FaultCase{"UnknownTextName",
    {{"g/g.pls", "setText(1,\"@{hello} @{helo}\");\n"}},
    {"g/g.pls:1: unknown text \"helo\" (in no text table)"}},
  FaultCase{"TextDefinedTwice",
    {{"g/texts_en.txt", "# English\nhello = Hello\n\nhello = Hi\n"}},
    {"g/texts_en.txt:4: text \"hello\" defined twice (first at line 2)"}},
  FaultCase{"TextUsedNowhere",
    {{"g/texts_en.txt", "hello = Hello\nbye = Bye\n"}},
    {"g/texts_en.txt:2: text \"bye\" is not used by the script"}},
  FaultCase{"IncludeThatDoesNotExist",
    {{"g/g.pls", kHelloLine + "@include \"helpers.pli\"\n"}},
    {"g/g.pls:2: included file \"g/helpers.pli\" does not exist or cannot be read"}},
  FaultCase{"IncludeOfAFolder",
    {{"g/g.pls", kHelloLine + "  @include \".\"\n"}},
    {"g/g.pls:2: included file \"g/.\" does not exist or cannot be read"}},
  FaultCase{"SelfInclude",
    {{"g/g.pls", kHelloLine + "@include \"a.pli\"\n"}, {"g/a.pli", "int x;\n@include \"a.pli\"\n"}},
    {"g/a.pli:2: \"a.pli\" includes itself (a.pli -> a.pli)"}},
  FaultCase{"SourceIncludingItselfByAnotherPath",
    {{"g/g.pls", kHelloLine + "@include \"../g/g.pls\"\n"}},
    {"g/g.pls:2: \"g.pls\" includes itself (g.pls -> g.pls)"}},
  FaultCase{"IncludeCycle",
    {{"g/g.pls", kHelloLine + "@include \"a.pli\"\n"}, {"g/a.pli", "@include \"lib/b.pli\"\n"},
     {"g/lib/b.pli", "@include \"../a.pli\"\n"}},
    {"g/lib/b.pli:1: \"a.pli\" includes itself (a.pli -> b.pli -> a.pli)"}},
  FaultCase{"FaultAtTheIncludesOwnLine",
    {{"g/g.pls", "@include \"a.pli\"\n" + kHelloLine}, {"g/a.pli", "@# helpers\nint x;\nx=\"@{nothing}\";\n"}},
    {"g/a.pli:3: unknown text \"nothing\" (in no text table)"}},
  FaultCase{"BadDirectives",
    {{"g/g.pls", kHelloLine + "@include a.pli\n\t@inclde \"a.pli\"\n@include \"\"\n"}},
    {"g/g.pls:2: expected: @include \"file\"",
     "g/g.pls:3: unknown directive @inclde (a source knows @include \"file\" and @# notes)",
     "g/g.pls:4: expected: @include \"file\""}},
  FaultCase{"BadTextReferences",
    {{"g/g.pls", kHelloLine + "x=\"@{hello\";\ny=\"@{two words}@{}\";\n"}},
    {"g/g.pls:2: \"@{\" without its \"}\"",
     "g/g.pls:3: \"two words\" is not a text name (a letter or '_', then letters, digits, '_' and '.')",
     "g/g.pls:3: \"\" is not a text name (a letter or '_', then letters, digits, '_' and '.')"}},
  FaultCase{"BadTableLines",
    {{"g/texts_fr.txt", "| orphan\nhello = Bonjour\n\n| after a blank line\nno equals sign\n9lives = x\n= x\n"}},
    {"g/texts_fr.txt:1: a '|' line adds a line to the text right above it, and there is none",
     "g/texts_fr.txt:4: a '|' line adds a line to the text right above it, and there is none",
     "g/texts_fr.txt:5: expected: name = text",
     "g/texts_fr.txt:6: \"9lives\" is not a text name (a letter or '_', then letters, digits, '_' and '.')",
     "g/texts_fr.txt:7: \"\" is not a text name (a letter or '_', then letters, digits, '_' and '.')"}},
  FaultCase{"TextsThatBreakAString",
    {{"g/texts_fr.txt", "hello = \"Bonjour\"\n"}, {"g/texts_en.txt", "hello = Hel\x01lo\n  | second\x7f\n"}},
    {"g/texts_fr.txt:1: a text holds no double quote (the script writes it between quotes)",
     "g/texts_en.txt:1: a text holds no control character",
     "g/texts_en.txt:2: a text holds no control character"}},
  FaultCase{"TableSavedInUtf8",
    {{"g/texts_fr.txt", "hello = Pr\xc3\xa9sident\n"}, {"g/texts_en.txt", "hello = \xe2\x80\x9cHi\xe2\x80\x9d\n"}},
    {"g/texts_fr.txt:1: the text is written in UTF-8; text tables are ISO-8859-1 (Latin-1)",
     "g/texts_en.txt:1: the text is written in UTF-8; text tables are ISO-8859-1 (Latin-1)"}},
  FaultCase{"TwoTextsOfSeveralLinesOnALine",
    {{"g/g.pls", kHelloLine + "x(\"@{a}\",\"@{b}\");\n"},
     {"g/texts_fr.txt", "hello = Bonjour\na = 1\n  | 2\nb = 3\n"},
     {"g/texts_en.txt", "hello = Hello\na = 1\n  | 2\nb = 3\n  | 4\n"}},
    {"g/g.pls:2: texts \"a\" and \"b\" both have several lines in texts_en.txt: a line repeats over one text only"}},
  FaultCase{"IncludedTableThatDoesNotExist",
    {{"g/texts_en.txt", "hello = Hello\n@include \"../shared/texts_en.txt\"\n"}},
    {"g/texts_en.txt:2: included table \"shared/texts_en.txt\" does not exist or cannot be read"}},
  FaultCase{"TableIncludingItself",
    {{"g/texts_en.txt", "hello = Hello\n@include \"more_en.txt\"\n"}, {"g/more_en.txt", "@include \"texts_en.txt\"\n"}},
    {"g/more_en.txt:1: \"texts_en.txt\" includes itself (texts_en.txt -> more_en.txt -> texts_en.txt)"}},
  FaultCase{"TextOfAnIncludedTableDefinedAgain",
    {{"g/texts_fr.txt", "@include \"../t/texts_fr.txt\"\nhello = Bonjour\n"}, {"t/texts_fr.txt", "hello = Salut\n"}},
    {"g/texts_fr.txt:2: text \"hello\" defined twice (first at line 1, in an included table)"}},
  FaultCase{"BadTableIncludes",
    {{"g/texts_fr.txt", "hello = Bonjour\n@include texts_en.txt\n@inclde \"texts_en.txt\"\n"}},
    {"g/texts_fr.txt:2: expected: @include \"file\" (a table knows name = text lines, '|' lines and @include)",
     "g/texts_fr.txt:3: expected: @include \"file\" (a table knows name = text lines, '|' lines and @include)"}},
  FaultCase{"MissingTextTable",
    {{"g/texts_en.txt/", ""}},
    {"g/texts_en.txt: cannot read the text table", "g/g.pls:5: text \"hello\" is missing from texts_en.txt"}},
  FaultCase{"MissingSource",
    {{"g/g.pls/", ""}},
    {"g/g.pls: cannot read the script source", "g/texts_fr.txt:1: text \"hello\" is not used by the script",
     "g/texts_en.txt:1: text \"hello\" is not used by the script"}}),
  [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Inputs mix "\n" and "\r\n" ends, Latin-1 letters, nested includes and a last line without an
// end; the output must be uniform in its line ends and otherwise unchanged.
TEST(GameScripts, KeepCrLfEndsLatin1BytesAndTheSourceLinesAsTheyStand) {
  TempFolder folder;
  // An include path starts from the folder of the file that names it: h.pli asks for "inner.pli"
  // and gets g/lib/inner.pli. The French comment is split into two literals because "\xe7a" would
  // be read as one longer hexadecimal escape.
  WriteFiles(folder, {
    {"g/g.pls", "@# a note for the reader\r\n# Jeu @ 4\nAddTeam(\"@{team}\");  \r\n@include \"lib/h.pli\"\n"
                "AddDialogBoxText(1,\"@{question}\");\nx=\"@{team}/@{question}\";\nlast line without end"},
    {"g/lib/h.pli", "\t@include \"inner.pli\"\nint h;\n"},
    {"g/lib/inner.pli", "int inner;\r\n"},
    {"g/texts_fr.txt", "# Fran\xe7" "ais\r\nteam = Nord-Sud \r\nquestion =  Prenez-vous \xe0 l'atout retourn\xe9 ?\r\n"},
    {"g/texts_en.txt", "team=North-South\nquestion = Do you take the turned suit\n         | as trump?\n"}});
  mkscripts::GameScripts game;
  // An assertion and not an expectation, since comparing scripts means nothing once a fault has
  // withheld them.
  ASSERT_EQ(Make(folder, "g", &game), std::vector<std::string>());
  EXPECT_EQ(game.name, "g");
  // The "@#" note leaves no line behind, the lone "@" in "# Jeu @ 4" is ordinary text, and the
  // spaces after AddTeam stay. Blanks around a table's text are dropped, so "Nord-Sud " is written
  // without its last space.
  EXPECT_EQ(ScriptOf(game, "fr"),
            "# Jeu @ 4\r\nAddTeam(\"Nord-Sud\");  \r\nint inner;\r\nint h;\r\n"
            "AddDialogBoxText(1,\"Prenez-vous \xe0 l'atout retourn\xe9 ?\");\r\n"
            "x=\"Nord-Sud/Prenez-vous \xe0 l'atout retourn\xe9 ?\";\r\nlast line without end\r\n");
  // A text of several lines writes its line once per line of it.
  EXPECT_EQ(ScriptOf(game, "en"),
            "# Jeu @ 4\r\nAddTeam(\"North-South\");  \r\nint inner;\r\nint h;\r\n"
            "AddDialogBoxText(1,\"Do you take the turned suit\");\r\nAddDialogBoxText(1,\"as trump?\");\r\n"
            "x=\"North-South/Do you take the turned suit\";\r\nx=\"North-South/as trump?\";\r\n"
            "last line without end\r\n");
  // The order is fixed: the source, its includes in the order they are met, then the tables in the
  // order of the languages.
  EXPECT_EQ(game.files, (std::vector<std::string>{folder / "g/g.pls", folder / "g/lib/h.pli",
                                                  folder / "g/lib/inner.pli", folder / "g/texts_fr.txt",
                                                  folder / "g/texts_en.txt"}));
}

// A game that shares another game's include also shares its texts: its table includes the other
// game's table, whose texts it need not all use, and names its own texts beside them; the
// build knows every table read.
TEST(GameScripts, ATableIncludesTheTextsOfAnotherGame) {
  TempFolder folder;
  // Game t3 uses "pass" through the shared include and "three" from its own tables. The "four"
  // that comes along with t's tables is used nowhere in t3 and must not count as a fault.
  WriteFiles(folder, {{"t/t.pls", "@include \"rules.pli\"\nsetText(2,\"@{four}\");\n"},
                      {"t/rules.pli", "setText(1,\"@{pass}\");\n"},
                      {"t/texts_fr.txt", "pass = Passe\nfour = Quatre\n"}, {"t/texts_en.txt", "pass = Pass\nfour = Four\n"},
                      {"t3/t3.pls", "@include \"../t/rules.pli\"\nsetText(2,\"@{three}\");\n"},
                      {"t3/texts_fr.txt", "@include \"../t/texts_fr.txt\"\nthree = Trois\n"},
                      {"t3/texts_en.txt", "  @include \"../t/texts_en.txt\"  \nthree = Three\n"}});
  mkscripts::GameScripts game;
  ASSERT_EQ(Make(folder, "t3", &game), std::vector<std::string>());
  EXPECT_EQ(ScriptOf(game, "fr"), "setText(1,\"Passe\");\r\nsetText(2,\"Trois\");\r\n");
  EXPECT_EQ(ScriptOf(game, "en"), "setText(1,\"Pass\");\r\nsetText(2,\"Three\");\r\n");
  // The paths are compared as plain strings, and the two kinds differ: an included source keeps
  // the "../" it was reached by, while an included table appears with it resolved.
  EXPECT_EQ(game.files, (std::vector<std::string>{folder / "t3/t3.pls", folder / "t3/../t/rules.pli", folder / "t3/texts_fr.txt",
                                                  folder / "t/texts_fr.txt", folder / "t3/texts_en.txt",
                                                  folder / "t/texts_en.txt"}));
  // The including game's own texts must still be used.
  WriteFileText(folder / "t3/texts_en.txt", "@include \"../t/texts_en.txt\"\nthree = Three\nfive = Five\n");
  EXPECT_EQ(Make(folder, "t3", &game), std::vector<std::string>{"t3/texts_en.txt:3: text \"five\" is not used by the script"});
}

// Two games sharing an include: new texts for one game change its own script of that language
// and nothing else, down to the files' times, so that nothing made from the others is made again.
TEST(GameScripts, AScriptDoesNotChangeWhenOnlyAnotherGamesTextsChange) {
  TempFolder folder;
  // Both games have the same source, so their scripts can differ only through their tables.
  const std::string source = "@include \"../shared/deal.pli\"\nsetText(1,\"@{hello}\");\n";
  WriteFiles(folder, {{"shared/deal.pli", "void deal()\n{\n}\n"},
                      {"a/a.pls", source}, {"a/texts_fr.txt", "hello = Bonjour\n"}, {"a/texts_en.txt", "hello = Hello\n"},
                      {"b/b.pls", source}, {"b/texts_fr.txt", "hello = Salut\n"}, {"b/texts_en.txt", "hello = Hi\n"}});
  // Nothing here creates this folder or its language folders; WriteGameScripts has to make them.
  const std::string games = folder / "out/games";
  // Always makes both games, so game a is written again even when only b's table changed. It
  // returns nothing because ASSERT macros need a void function; a failed one leaves this lambda,
  // not the whole test.
  auto makeAll = [&]() {
    for (const char* name : {"a", "b"}) {
      mkscripts::GameScripts game;
      ASSERT_EQ(Make(folder, name, &game), std::vector<std::string>());
      std::string error;
      ASSERT_TRUE(mkscripts::WriteGameScripts(game, games, &error)) << error;
    }
  };
  // The nanoseconds are needed: a rewrite a few milliseconds later would often fall within the
  // same second and go unnoticed.
  auto stamp = [&](const std::string& language, const std::string& name) {
    struct stat info;
    stat(mkscripts::ScriptPath(games, language, name).c_str(), &info);
    return std::make_pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  };
  makeAll();
  const std::string aFrench = ReadFileText(games + "/fr/a.pl"), aEnglish = ReadFileText(games + "/en/a.pl");
  EXPECT_EQ(aEnglish, "void deal()\r\n{\r\n}\r\nsetText(1,\"Hello\");\r\n");
  const auto aFrenchTime = stamp("fr", "a"), aEnglishTime = stamp("en", "a"), bFrenchTime = stamp("fr", "b");
  // Lets the clock move on, so that a file written again would carry a different time. Without the
  // pause, equal times would prove little.
  usleep(20000);

  WriteFileText(folder / "b/texts_en.txt", "hello = Hi there\n");
  makeAll();
  EXPECT_EQ(ReadFileText(games + "/fr/a.pl"), aFrench);
  EXPECT_EQ(ReadFileText(games + "/en/a.pl"), aEnglish);
  // Equal bytes alone would also pass if the file had been rewritten with the same content; the
  // unchanged time shows it was left alone.
  EXPECT_EQ(stamp("fr", "a"), aFrenchTime);
  EXPECT_EQ(stamp("en", "a"), aEnglishTime);
  EXPECT_EQ(stamp("fr", "b"), bFrenchTime);
  EXPECT_EQ(ReadFileText(games + "/en/b.pl"), "void deal()\r\n{\r\n}\r\nsetText(1,\"Hi there\");\r\n");
}

// Sources and tables of random pieces, a broken byte here and there: every one is answered,
// either by scripts or by faults, and nothing reads out of bounds (the sanitized build checks).
TEST(GameScripts, ArbitrarySourcesAreAnsweredWithScriptsOrFaults) {
  // The zero byte is built with a count, because the literal "\0" would convert to an empty
  // string. "\xe2\x80" is the start of a UTF-8 character without its last byte, to test a sequence
  // cut short.
  const std::vector<std::string> pieces = {"@", "@{", "}", "@{hello}", "@{a.b}", "@include \"", "a.pli\"", "@#",
                                           "\n", "\r\n", "\r", "|", "=", "hello", " = ", "\t", "\"", "#", "x",
                                           std::string(1, '\0'), "\xe9", "\xc3\xa9", "\xe2\x80", "@@{{", "../"};
  // With a fixed seed, and a generator whose output the C++ standard defines, every run sees the
  // same 300 rounds, so a failing round number can be reproduced.
  std::mt19937 random(20);
  // A count of 0 gives an empty file, which is among the inputs tried.
  auto text = [&](size_t count) {
    std::string out;
    for (size_t k = 0; k < count; ++k) out += pieces[random() % pieces.size()];
    return out;
  };
  TempFolder folder;
  for (int round = 0; round < 300; ++round) {
    // The same four paths are overwritten each round, so nothing of an earlier round's content
    // remains.
    WriteFiles(folder, {{"g/g.pls", text(random() % 40)}, {"g/a.pli", text(random() % 20)},
                        {"g/texts_fr.txt", text(random() % 30)}, {"g/texts_en.txt", text(random() % 30)}});
    mkscripts::GameScripts game;
    const std::vector<std::string> problems = Make(folder, "g", &game);
    // All or nothing: no problems must mean both scripts, and any problem must mean fewer than
    // two.
    EXPECT_EQ(problems.empty(), game.scripts.size() == 2) << round;
    // With start position 0, rfind matches only at the front, so this checks that each problem
    // begins with a path inside the game's folder.
    for (const std::string& problem : problems) EXPECT_EQ(problem.rfind("g/", 0), 0u) << problem;
  }
}

// --- The program as the build runs it -------------------------------------------------------

struct ProgramRun {
  // Stays -1 unless the program ended by itself, so a crash cannot pass for one of the exit codes
  // the tests expect.
  int status = -1;
  std::string errors;
};

// The arguments go to the shell as they stand, so a space separates two of them; only the path of
// the error file is quoted.
ProgramRun RunProgram(const std::string& arguments, const TempFolder& folder) {
  const std::string errors = folder / "errors.txt";
  const int raw = std::system((std::string(MKSCRIPTS_PROGRAM) + " " + arguments + " 2>'" + errors + "'").c_str());
  // std::system gives a wait status and not the exit code: on Linux an exit with 1 arrives as 256,
  // and WEXITSTATUS turns it back into 1.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileText(errors)};
}

TEST(MkscriptsProgram, WritesEveryLanguageAndTheFilesItReadForTheBuild) {
  TempFolder folder;
  WriteFiles(folder, GoodGame());
  // The order on the command line is the option with its file, the game's folder, the output
  // folder, then the languages.
  const ProgramRun run = RunProgram("--depfile " + (folder / "g.d") + " " + (folder / "g") + " " + (folder / "games") + " fr en", folder);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(ReadFileText(folder / "games/fr/g.pl"), "programInit\r\n{\r\nvoid LOOP()\r\n{\r\nsetText(1,\"Bonjour\");\r\n}\r\n}\r\n");
  EXPECT_EQ(ReadFileText(folder / "games/en/g.pl"), "programInit\r\n{\r\nvoid LOOP()\r\n{\r\nsetText(1,\"Hello\");\r\n}\r\n}\r\n");
  // The file is a rule in make's form. Its only target is the script of the first language, here
  // French, followed by every file read, in the order they were read.
  EXPECT_EQ(ReadFileText(folder / "g.d"), (folder / "games/fr/g.pl") + ": " + (folder / "g/g.pls") + " " +
                                              (folder / "g/texts_fr.txt") + " " + (folder / "g/texts_en.txt") + "\n");
}

TEST(MkscriptsProgram, AFaultFailsTheBuildAndLeavesTheScriptsMadeBefore) {
  TempFolder folder;
  WriteFiles(folder, GoodGame());
  // The dependency file is left out here, which shows that the option is not required.
  const std::string arguments = (folder / "g") + " " + (folder / "games") + " fr en";
  ASSERT_EQ(RunProgram(arguments, folder).status, 0);
  // Only the English table is broken, after a first run has made good scripts for both languages.
  WriteFileText(folder / "g/texts_en.txt", "hello = Hello\nhello = Hi\n");
  const ProgramRun run = RunProgram(arguments, folder);
  EXPECT_EQ(run.status, 1);
  // The program prints full paths, one problem per line; the folder's path is cut off only in
  // Make.
  EXPECT_EQ(run.errors, (folder / "g/texts_en.txt") + ":2: text \"hello\" defined twice (first at line 1)\n");
  EXPECT_EQ(ReadFileText(folder / "games/en/g.pl"), "programInit\r\n{\r\nvoid LOOP()\r\n{\r\nsetText(1,\"Hello\");\r\n}\r\n}\r\n");
  // A run that fails must not leave a partly written file beside the script either.
  EXPECT_FALSE(Exists(folder / "games/en/g.pl.part"));
  // Exit code 2 stands for wrong arguments, apart from the 1 of a faulty source or table.
  EXPECT_EQ(RunProgram((folder / "g") + " " + (folder / "games"), folder).status, 2) << "no language";
  EXPECT_EQ(RunProgram(arguments + " fr", folder).status, 2) << "a language twice";
}

}  // namespace

#include "toolkit/settingsstore.h"

#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

using testfiles::slurp;
using testfiles::spit;
using testfiles::TempFolder;

namespace {
std::size_t entries(const fs::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The messages a store gives, for checking that a damaged file is reported once.
struct Messages {
    std::vector<std::string> said;
    SettingsStore::ProblemReport report()
    {
        return [this](const std::string& m) { said.push_back(m); };
    }
};
}  // namespace

TEST(SettingsStore, EveryValueKindComesBackAsWritten)
{
    TempFolder dir;
    const fs::path file = dir.path / "ZEF" / "KAVLA.conf";   // the folder does not exist yet
    SettingsStore store(file, "KAVLA");
    const std::string texts[] = {"input of ", "  two blanks before", "", "a=b=c",
                                 "E:\\Ecoinvent", "Öko ≠ eco", "; not a comment", "[not a section]"};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        store.writestring("text" + std::to_string(i), texts[i]);
    const std::int32_t integers[] = {0, -1, 40, INT32_MIN, INT32_MAX};
    for (std::size_t i = 0; i < std::size(integers); ++i)
        store.writeinteger("int" + std::to_string(i), integers[i]);
    store.writeboolean("yes", true);
    store.writeboolean("no", false);

    const SettingsStore again(file, "KAVLA");   // nothing is cached: a second store sees it all
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(again.readstring("text" + std::to_string(i), "default"), texts[i]);
    }
    for (std::size_t i = 0; i < std::size(integers); ++i)
        EXPECT_EQ(again.readinteger("int" + std::to_string(i), 7), integers[i]);
    EXPECT_TRUE(again.readboolean("yes", false));
    EXPECT_FALSE(again.readboolean("no", true));
    EXPECT_EQ(slurp(file).find("yes=1\nno=0\n") != std::string::npos, true) << slurp(file);
    EXPECT_EQ(again.readstring("absent", "default"), "default");
    EXPECT_EQ(SettingsStore(file, "GREBE").readinteger("int2", 7), 7);   // another section
}

TEST(SettingsStore, StoredTextsReadAsIntegersAndBooleans)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    struct Case { const char* stored; std::int32_t integer; bool boolean; };
    const Case cases[] = {
        {"0", 0, false}, {"1", 1, true}, {"2", 2, true}, {"-3", -3, true}, {" 12 ", 12, true},
        {"+5", 5, true},
        // not numbers: the caller's defaults, 99 and true
        {"abc", 99, true}, {"", 99, true}, {"12abc", 99, true}, {"2147483648", 99, true},
        {"1.5", 99, true}, {"0x10", 99, true}, {"+-1", 99, true}};
    std::string text = "[KAVLA]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].stored + "\n";
    spit(file, text);
    const SettingsStore store(file, "KAVLA");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(store.readinteger("k" + std::to_string(i), 99), cases[i].integer);
        EXPECT_EQ(store.readboolean("k" + std::to_string(i), true), cases[i].boolean);
    }
}

TEST(SettingsStore, KeysAndSectionsMatchWhateverTheirCase)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    spit(file, "[kavla]\nDigits = 5\n");
    SettingsStore store(file, "KAVLA");
    EXPECT_EQ(store.readinteger("DIGITS", 3), 5);
    EXPECT_EQ(store.readstring("digits", ""), " 5");   // the value starts right after "="
    store.writeinteger("digits", 6);
    // the line is rewritten in place: spelling and spacing of the key stay, no second line
    EXPECT_EQ(slurp(file), "[kavla]\nDigits =6\n");
    store.deletekey("DiGiTs");
    EXPECT_EQ(slurp(file), "[kavla]\n");
    EXPECT_EQ(store.readinteger("digits", 3), 3);
}

// Which line a read finds, a write rewrites, a new key goes after and a removal takes, where
// the file repeats a key or names a section twice: the first line of the key in any section of
// that name is the setting, and a removal leaves no line of it.
TEST(SettingsStore, RepeatedKeysAndSectionsNamedTwice)
{
    using settingsdetail::SettingsText;
    const std::string head = "k=top\n"   // before every section: in none
                             "[KAVLA]\npath=/first\nPath = /second\n"
                             "[broken\n; path=/comment\nkey\n"   // no head, a comment, no key
                             "[other]\npath=/other\n\n"
                             " [ kavla ] \ndigits=5\n";
    SettingsText text(head + "\n");
    EXPECT_EQ(text.value("KAVLA", "PATH"), "/first");
    EXPECT_EQ(text.value("KAVLA", "digits"), "5");   // from the second section of the name
    EXPECT_EQ(text.value("other", "path"), "/other");
    for (const char* absent : {"k", "key", "; path"}) EXPECT_EQ(text.value("KAVLA", absent), std::nullopt) << absent;

    text.change("KAVLA", "path", "/new");              // the first line only
    text.change("KAVLA", "lastproject", "/p");         // after the last section of the name
    EXPECT_EQ(text.bytes(), "k=top\n[KAVLA]\npath=/new\nPath = /second\n[broken\n; path=/comment\nkey\n"
                            "[other]\npath=/other\n\n [ kavla ] \ndigits=5\nlastproject=/p\n\n");

    text.change("KAVLA", "path", std::nullopt);        // every line of the key, in that section only
    const SettingsText again(text.bytes());
    EXPECT_EQ(again.bytes(), "k=top\n[KAVLA]\n[broken\n; path=/comment\nkey\n"
                             "[other]\npath=/other\n\n [ kavla ] \ndigits=5\nlastproject=/p\n\n");
    EXPECT_EQ(again.value("KAVLA", "path"), std::nullopt);
    EXPECT_EQ(again.value("other", "path"), "/other");
    EXPECT_EQ(again.value("kavla", "LASTPROJECT"), "/p");
}

// A file whose lines do not all end like its first one (edited on two systems): a write keeps
// every other line's break as it was. A value ending in a carriage return before a Windows
// break holds a control character and reads as absent; it must stay so after a write of
// another key, not lose the return and become readable.
TEST(SettingsStore, LinesEndingUnlikeTheFirstKeepTheirBreaks)
{
    using settingsdetail::SettingsText;
    const std::string before = "[KAVLA]\ndigits=4\r\nmainscreen=1024x768\r\r\npath=/old\nlast=1\nwindow=1\r\r";
    SettingsText text(before);
    EXPECT_EQ(text.value("KAVLA", "digits"), "4");
    EXPECT_EQ(text.value("KAVLA", "mainscreen"), std::nullopt);
    text.change("KAVLA", "path", "/new");
    text.change("KAVLA", "saved", "yes");   // a new line ends as the first one does
    EXPECT_EQ(text.value("KAVLA", "window"), std::nullopt);   // the last line, without a break
    EXPECT_EQ(text.bytes(),
              "[KAVLA]\ndigits=4\r\nmainscreen=1024x768\r\r\npath=/new\nlast=1\nwindow=1\r\r\nsaved=yes\n");
    const SettingsText again(text.bytes());
    EXPECT_EQ(again.value("KAVLA", "digits"), "4");
    EXPECT_EQ(again.value("KAVLA", "mainscreen"), std::nullopt);
    EXPECT_EQ(again.value("KAVLA", "last"), "1");
    EXPECT_EQ(again.value("KAVLA", "window"), std::nullopt);
}

TEST(SettingsStore, LinesOfOthersSurviveAWriteUnchanged)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    // Windows line ends, a byte-order mark, comments, a foreign section before and after ours,
    // a key the program no longer writes and a line that is no key at all.
    const std::string before =
        "\xEF\xBB\xBF; written by hand\r\n"
        "[Other]\r\npath=C:\\other  \r\n\r\n"
        "[KAVLA]\r\nwastes4=old keyword\r\npath=/old\r\nnot a key line\r\n\r\n"
        "[GREBE]\r\npath=/grebe\r\n";
    spit(file, before);
    SettingsStore store(file, "KAVLA");
    store.writestring("path", "/new");
    store.writestring("saved", "2026-12-14 06:00:00");
    EXPECT_EQ(slurp(file),
              "\xEF\xBB\xBF; written by hand\r\n"
              "[Other]\r\npath=C:\\other  \r\n\r\n"
              "[KAVLA]\r\nwastes4=old keyword\r\npath=/new\r\nnot a key line\r\n"
              "saved=2026-12-14 06:00:00\r\n\r\n"
              "[GREBE]\r\npath=/grebe\r\n");
    EXPECT_EQ(SettingsStore(file, "Other").readstring("path", ""), "C:\\other  ");
    EXPECT_EQ(store.readstring("wastes4", ""), "old keyword");

    // A section that does not exist yet goes to the end, after a blank line.
    SettingsStore(file, "New").writestring("a", "1");
    EXPECT_TRUE(slurp(file).ends_with("path=/grebe\r\n\r\n[New]\r\na=1\r\n")) << slurp(file);
}

TEST(SettingsStore, BadKeysAndValuesAreRefusedBeforeTheFileIsTouched)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    spit(file, "[KAVLA]\nkept=1\n");
    SettingsStore store(file, "KAVLA");
    for (const std::string& key :
         {""s, "a=b"s, " lead"s, "trail "s, "[x"s, ";x"s, "#x"s, "two\nlines"s, "nul\0key"s, "esc\x1b"s}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(store.writestring(key, "v"), EInvalidArgument);
    }
    // A file name with a line break would otherwise inject a key of its own; a NUL would make
    // the file binary, so that every later read gave defaults and every write failed.
    for (const std::string& value : {"/tmp/a\ndigits=9"s, "/tmp/a\r"s, "a\0b"s, "\x01"s, "bell\a"s, "del\x7f"s}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(store.writestring("lastproject", value), EInvalidArgument);
        SettingsStore::Batch batch(store);
        EXPECT_THROW(batch.writestring("lastproject", value), EInvalidArgument);
    }
    EXPECT_THROW(SettingsStore(file, "bad]name").writestring("k", "v"), EInvalidArgument);
    EXPECT_EQ(slurp(file), "[KAVLA]\nkept=1\n");
    store.writestring("tab\tinside", "a\tb");   // the tab is no control character here
    EXPECT_EQ(store.readstring("tab\tinside", ""), "a\tb");
}

TEST(SettingsStore, AFileHoldingAControlCharacterStillGivesItsOtherValuesAndTakesWrites)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    const std::string bytes("[KAVLA]\ndigits=5\nbad=x\0y\n", 25);
    spit(file, bytes);
    Messages messages;
    SettingsStore store(file, "KAVLA", messages.report());
    EXPECT_EQ(store.readinteger("digits", 3), 5);
    EXPECT_EQ(store.readstring("bad", "default"), "default");
    store.writestring("path", "/p");
    EXPECT_EQ(store.readstring("path", ""), "/p");
    EXPECT_EQ(store.readinteger("digits", 3), 5);
    EXPECT_EQ(slurp(file), bytes + "path=/p\n");   // the foreign line is kept as it was
    EXPECT_TRUE(messages.said.empty());
}

TEST(SettingsStore, DamagedOrUnreadableFileGivesDefaultsAndOneMessageAndIsNotOverwritten)
{
    TempFolder dir;
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {{"folder", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / c.name;
        if (c.bytes.empty())
            fs::create_directory(file);
        else
            spit(file, c.bytes);
        Messages messages;
        SettingsStore store(file, "KAVLA", messages.report());
        EXPECT_EQ(store.readinteger("digits", 3), 3);
        EXPECT_EQ(store.readstring("path", "home"), "home");
        ASSERT_EQ(messages.said.size(), 1u);
        EXPECT_NE(messages.said[0].find(file.string()), std::string::npos) << messages.said[0];
        EXPECT_NE(messages.said[0].find("default settings"), std::string::npos);
        EXPECT_THROW(store.writeinteger("digits", 4), EFileError);
        if (!c.bytes.empty()) {
            EXPECT_EQ(slurp(file), c.bytes);
        }
    }
}

TEST(SettingsStore, MissingFileReadsDefaultsSilently)
{
    TempFolder dir;
    Messages messages;
    const SettingsStore store(dir.path / "none" / "KAVLA.conf", "KAVLA", messages.report());
    EXPECT_EQ(store.readstring("path", "p"), "p");
    EXPECT_TRUE(messages.said.empty());
}

TEST(SettingsStore, UnwritablePlacesRaiseAndKeepTheOldFile)
{
    TempFolder dir;
    // A folder that cannot exist (its parent is a file) stops even root.
    spit(dir.path / "plain", "x");
    EXPECT_THROW(SettingsStore(dir.path / "plain" / "KAVLA.conf", "KAVLA").writestring("k", "v"),
                 EFileError);
    EXPECT_EQ(slurp(dir.path / "plain"), "x");
}

TEST(SettingsStore, ReadOnlyFileOrFolderRaisesAndKeepsTheOldFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders and files";
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    spit(file, "[KAVLA]\nk=old\n");
    fs::permissions(file, fs::perms::owner_read);   // made read-only by the user on purpose
    EXPECT_THROW(SettingsStore(file, "KAVLA").writestring("k", "new"), EFileError);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(SettingsStore(file, "KAVLA").writestring("k", "new"), EFileError);
    EXPECT_EQ(slurp(file), "[KAVLA]\nk=old\n");
}

TEST(SettingsStore, InterruptedWriteLeavesTheOldFile)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    const std::string old = "[KAVLA]\nsaved=old\n";
    spit(file, old);
    // The disk "fills" after 100 bytes of the new file: the write fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    SettingsStore store(file, "KAVLA");
    SettingsStore::Batch batch(store);
    for (int i = 0; i < 20; ++i) batch.writestring("key" + std::to_string(i), "a longer value");
    batch.writestring("saved", "new");
    EXPECT_THROW(batch.commit(), EFileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(slurp(file), old);
    EXPECT_EQ(entries(dir.path), 1u);   // no temporary file left behind
}

TEST(SettingsStore, BatchReachesTheFileWholeOrNotAtAll)
{
    TempFolder dir;
    const fs::path file = dir.path / "KAVLA.INI";
    spit(file, "[KAVLA]\nsaved=old\n");
    SettingsStore store(file, "KAVLA");
    {
        SettingsStore::Batch batch(store);
        batch.writestring("saved", "new");
        batch.writeinteger("digits", 5);
        EXPECT_THROW(batch.writestring("lastproject", "a\nb"), EInvalidArgument);
        // left without commit, as when the caller's own code raised in the middle
    }
    EXPECT_EQ(slurp(file), "[KAVLA]\nsaved=old\n");
    SettingsStore::Batch batch(store);
    batch.writeinteger("digits", 5);
    batch.writeboolean("fullsize", true);
    batch.writestring("saved", "new");
    batch.commit();
    EXPECT_EQ(slurp(file), "[KAVLA]\nsaved=new\ndigits=5\nfullsize=1\n");
}

TEST(SettingsStore, WindowsTextIsReadAsUtf8AndLinksStayLinks)
{
    TempFolder dir;
    const fs::path real = dir.path / "real.INI";
    spit(real, "[KAVLA]\npath=C:\\M\xFCller\\\x80\n");   // Windows-1252: ü and the euro sign
    fs::create_symlink(real, dir.path / "KAVLA.INI");
    SettingsStore store(dir.path / "KAVLA.INI", "KAVLA");
    EXPECT_EQ(store.readstring("path", ""), "C:\\Müller\\€");
    store.writestring("digits", "4");
    EXPECT_TRUE(fs::is_symlink(dir.path / "KAVLA.INI"));
    EXPECT_EQ(SettingsStore(real, "KAVLA").readinteger("digits", 3), 4);
}

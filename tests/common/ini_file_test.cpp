/*
 * Tests the INI helpers on literal texts: ini_lookup's matching rules, ini_sections_with_entries
 * agreeing with ini_entries, and ini_assign's edits. Each assignment is read back with ini_lookup,
 * so the writer and the reader must agree on which line is the entry. Section and key names match
 * ignoring case and surrounding blanks, while a value keeps its own blanks and loses only the line
 * end.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace pixmerle {
namespace {

// One lookup case: the text searched and what ini_lookup should give for section cfg, key
// outputdir, with nullopt where no entry counts.
struct LookupCase {
    const char* name;
    std::string text;
    std::optional<std::string> value;  // of cfg/outputdir
};

// Only the first [cfg] section is searched, so a later [cfg] holding the key still gives nullopt.
// A name one character longer ("outputdirs", "[cfgx]") is no match. Lines starting with ; or # are
// not keys, and a leading UTF-8 byte-order mark is passed over.
TEST(IniLookup, FindsTheFirstMatchingKeyOfTheFirstMatchingSection) {
    const std::vector<LookupCase> cases = {
        {"plain", "[cfg]\noutputdir=/out\n", "/out"},
        {"names in any case", "[CFG]\nOUTPUTDIR=/out\n", "/out"},
        {"blanks around names", "  [ cfg ]  \n  outputdir\t= /out \n", " /out "},
        {"value up to the line end", "[cfg]\noutputdir=/a=b;c\r\n", "/a=b;c"},
        {"empty value", "[cfg]\noutputdir=\n", ""},
        {"last line without line end", "[cfg]\noutputdir=/out", "/out"},
        {"byte-order mark", "\xEF\xBB\xBF[cfg]\noutputdir=/out\n", "/out"},
        {"first key counts", "[cfg]\noutputdir=/1\noutputdir=/2\n", "/1"},
        {"first section counts", "[cfg]\nx=1\n[cfg]\noutputdir=/2\n", std::nullopt},
        {"comments are no keys", "[cfg]\n;outputdir=/1\n# outputdir=/2\n", std::nullopt},
        {"key of another section", "[cfg]\n[other]\noutputdir=/out\n", std::nullopt},
        {"key before every section", "outputdir=/out\n[cfg]\n", std::nullopt},
        {"longer key", "[cfg]\noutputdirs=/out\n", std::nullopt},
        {"longer section", "[cfgx]\noutputdir=/out\n", std::nullopt},
        {"no section", "", std::nullopt},
        {"not an ini file", "\x01\x02\xff garbage [ = ]\n\n", std::nullopt},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(ini_lookup(c.text, "cfg", "outputdir"), c.value) << c.name;
    }
}

// The one-pass read gives each section what ini_entries gives it, repeats included.
TEST(IniSectionsWithEntries, EachSectionHasTheEntriesIniEntriesGivesIt) {
    // Mixes CRLF ends, a key before any section, a comment, a line without =, a blank line and an
    // unterminated last line. The split is at the first =, so z==3 gives the value =3.
    const std::string text =
        "key=before every section\r\n[ a ]\r\n x = 1 \r\n; k=comment\r\nno equals\r\n"
        "\r\n[b]\r\n[A]\r\ny=2\r\nz==3";
    // Sections come in file order under their trimmed spelling, and a and A stay separate
    // sections.
    const std::vector<IniSection> sections = ini_sections_with_entries(text);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "a");
    // Ties the one-pass read to the per-section one. The key is trimmed to x, but the value keeps
    // " 1 ".
    EXPECT_EQ(sections[0].entries, ini_entries(text, "a"));
    EXPECT_EQ(sections[0].entries, (IniEntries{{"x", " 1 "}}));
    EXPECT_EQ(sections[1].name, "b");
    EXPECT_TRUE(sections[1].entries.empty());
    EXPECT_EQ(sections[2].name, "A");
    EXPECT_EQ(sections[2].entries, (IniEntries{{"y", "2"}, {"z", "=3"}}));
    // With no section header there are no sections, so a key before every header is dropped.
    EXPECT_TRUE(ini_sections_with_entries("no=sections\n").empty());
}

struct AssignCase {
    const char* name;
    std::string before;
    std::string after;  // with cfg/outputdir set to "/new"
};

// Only the matched line is rewritten, keeping the key's spelling and dropping the blanks after =.
// A missing key goes after the section's last entry but before its trailing blank lines. A missing
// section is appended, an unterminated last line is ended first, and new lines take the file's own
// line end.
TEST(IniAssign, ChangesOnlyTheOneEntry) {
    const std::vector<AssignCase> cases = {
        {"empty file", "", "[cfg]\noutputdir=/new\n"},
        {"replaces in place", "; note\n[cfg]\nfirst=1\noutputdir=/old\nlast=2\n",
         "; note\n[cfg]\nfirst=1\noutputdir=/new\nlast=2\n"},
        {"keeps the key's spelling", "[Cfg]\n  OutputDir =  /old\n", "[Cfg]\n  OutputDir =/new\n"},
        {"adds to the section before its trailing blank lines", "[cfg]\na=1\n\n[other]\nb=2\n",
         "[cfg]\na=1\noutputdir=/new\n\n[other]\nb=2\n"},
        {"adds to an empty section", "[cfg]\n[other]\n", "[cfg]\noutputdir=/new\n[other]\n"},
        {"appends a missing section", "[other]\nb=2\n; end\n",
         "[other]\nb=2\n; end\n[cfg]\noutputdir=/new\n"},
        {"ends an unterminated last line first", "[other]\nb=2",
         "[other]\nb=2\n[cfg]\noutputdir=/new\n"},
        {"adds after an unterminated last line", "[cfg]\na=1", "[cfg]\na=1\noutputdir=/new\n"},
        {"uses the file's line ends", "[other]\r\nb=2\r\n",
         "[other]\r\nb=2\r\n[cfg]\r\noutputdir=/new\r\n"},
        {"keeps the byte-order mark", "\xEF\xBB\xBF[cfg]\noutputdir=/old\n",
         "\xEF\xBB\xBF[cfg]\noutputdir=/new\n"},
        {"only the first of duplicates", "[cfg]\noutputdir=/1\noutputdir=/2\n",
         "[cfg]\noutputdir=/new\noutputdir=/2\n"},
        {"not a commented-out key", "[cfg]\n;outputdir=/old\n",
         "[cfg]\n;outputdir=/old\noutputdir=/new\n"},
    };
    for (const AssignCase& c : cases) {
        const std::string after = ini_assign(c.before, "cfg", "outputdir", "/new");
        EXPECT_EQ(after, c.after) << c.name;
        // The written value must be the one ini_lookup finds. In the duplicates case this is the
        // first outputdir, and the second is left as /2.
        EXPECT_EQ(ini_lookup(after, "cfg", "outputdir"), "/new") << c.name;
    }
}

// A CR or LF would start a new line, here even a new [cfg] header, so ini_assign throws Error
// instead.
TEST(IniAssign, RefusesAValueThatWouldBreakTheLine) {
    for (const char* value : {"/a\n[cfg]", "/a\rb"}) {
        EXPECT_THROW(ini_assign("", "cfg", "outputdir", value), Error) << value;
    }
}

}  // namespace
}  // namespace pixmerle

/*
 * Tests read_version_note, which reads a version record from a note in an ELF program file.
 * ElfBuilder writes minimal ELF images of either class and byte order. Each image is a header,
 * then the notes, then a two-entry section table whose second entry is a note section pointing
 * back at those notes. The tests check that the record is found in all four layouts. Notes with
 * another name, type or descriptor size, or a name missing its NUL, are passed over. Damaged
 * fields, non-files and every truncation give nullopt.
 */
#include "platform/version_note.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::ScratchFolder;
using Bytes = std::vector<unsigned char>;

// Builds small ELF files: a header, one block of notes and a section table of a null
// section and one note section. The field offsets are kept so tests can damage them.
class ElfBuilder {
  public:
    // wide selects the 64-bit class, and big_endian selects the byte order of every multi-byte
    // field.
    ElfBuilder(bool wide, bool big_endian) : wide_(wide), big_endian_(big_endian) {}

    // Writes the low width bytes of value at offset, growing bytes as needed. Byte i goes to
    // offset+i when little-endian, or offset+width-1-i when big-endian. For example, 0x0102 at
    // width 2 big-endian gives 0x01 then 0x02.
    void put(Bytes& bytes, size_t offset, std::uint64_t value, size_t width) const {
        if (bytes.size() < offset + width) bytes.resize(offset + width);
        for (size_t i = 0; i < width; ++i) {
            const size_t index = big_endian_ ? offset + width - 1 - i : offset + i;
            bytes[index] = static_cast<unsigned char>(value >> (8 * i));
        }
    }

    // Appends a note as three 4-byte words (name size, descriptor size, type), then the name and
    // the descriptor, each padded with zeros to a multiple of 4.
    void add_note(std::string_view name_with_nul, std::uint32_t type, const Bytes& desc) {
        const size_t at = notes_.size();
        put(notes_, at, name_with_nul.size(), 4);
        put(notes_, at + 4, desc.size(), 4);
        put(notes_, at + 8, type, 4);
        notes_.insert(notes_.end(), name_with_nul.begin(), name_with_nul.end());
        // Rounds up to a multiple of 4. For example, 12 header bytes plus a 9-byte name make 21,
        // padded to 24.
        notes_.resize((notes_.size() + 3) / 4 * 4);
        notes_.insert(notes_.end(), desc.begin(), desc.end());
        notes_.resize((notes_.size() + 3) / 4 * 4);
    }

    // Each part of the version becomes a 2-byte value in the builder's byte order, stored in a
    // type 1 note.
    void add_version_note(FileVersion version) {
        Bytes desc;
        for (size_t i = 0; i < version.size(); ++i) put(desc, 2 * i, version[i], 2);
        // The size 9 counts the terminating NUL.
        add_note({"Pixmerle\0", 9}, 1, desc);
    }

    // The ELF header is 64 bytes in the 64-bit class and 52 in the 32-bit class. Section entries
    // are 64 or 40 bytes, and addresses and sizes are 8 or 4 bytes wide.
    size_t header_size() const { return wide_ ? 64 : 52; }
    size_t notes_offset() const { return header_size(); }
    // The section table sits directly after the notes.
    size_t section_table_offset() const { return notes_offset() + notes_.size(); }
    size_t entry_size() const { return wide_ ? 64 : 40; }
    size_t word() const { return wide_ ? 8 : 4; }
    // Field offsets inside the file.
    size_t section_table_field() const { return wide_ ? 40 : 32; }
    size_t entry_size_field() const { return wide_ ? 58 : 46; }
    size_t section_count_field() const { return wide_ ? 60 : 48; }
    // Gives the file offset of a field in the second section entry, the note section, from its
    // offset in the 64- or 32-bit entry layout.
    size_t note_section_field(size_t wide_offset, size_t narrow_offset) const {
        return section_table_offset() + entry_size() + (wide_ ? wide_offset : narrow_offset);
    }
    size_t note_offset_field() const { return note_section_field(24, 16); }
    size_t note_size_field() const { return note_section_field(32, 20); }
    // Inside a note, 0 is the name size, 4 is the descriptor size and 8 is the type.
    size_t first_note_field(size_t field) const { return notes_offset() + field; }

    Bytes build() const {
        // The identification bytes: the magic number, the class (2 for 64-bit, 1 for 32-bit), the
        // byte order (2 for big, 1 for little) and version 1. The rest of the identification is
        // zero-filled by the resize below.
        Bytes bytes{0x7f,
                    'E',
                    'L',
                    'F',
                    static_cast<unsigned char>(wide_ ? 2 : 1),
                    static_cast<unsigned char>(big_endian_ ? 2 : 1),
                    1};
        // e_type sits at offset 16 in both classes.
        put(bytes, 16, 2, 2);  // executable
        put(bytes, section_table_field(), section_table_offset(), word());
        put(bytes, entry_size_field(), entry_size(), 2);
        put(bytes, section_count_field(), 2, 2);
        // Zero-fills the rest of the header, so the notes start exactly at header_size().
        bytes.resize(header_size());
        bytes.insert(bytes.end(), notes_.begin(), notes_.end());
        // Makes room for both entries. The first stays all zero as the null section.
        bytes.resize(section_table_offset() + 2 * entry_size());
        put(bytes, note_section_field(4, 4), 7, 4);  // SHT_NOTE
        put(bytes, note_offset_field(), notes_offset(), word());
        put(bytes, note_size_field(), notes_.size(), word());
        // The alignment field is at 48 or 32 in the entry.
        put(bytes, note_section_field(48, 32), 4, word());  // alignment
        return bytes;
    }

  private:
    bool wide_;
    bool big_endian_;
    Bytes notes_;
};

// read_version_note takes a path, so the bytes go through a file in a scratch folder.
std::optional<FileVersion> version_in(const Bytes& bytes) {
    ScratchFolder folder;
    testing::write_text(folder / "program", std::string(bytes.begin(), bytes.end()));
    return read_version_note(folder / "program");
}

ElfBuilder typical_program() {
    ElfBuilder elf(true, false);
    // The reader must step over a first note of 12 + 4 + 20 = 36 bytes before reaching the record.
    elf.add_note({"GNU\0", 4}, 3, Bytes(20, 0xab));  // a build id comes first
    elf.add_version_note({1, 0, 9061, 16842});
    return elf;
}

TEST(ReadVersionNote, FindsTheRecordInEveryClassAndByteOrder) {
    for (const bool wide : {true, false}) {
        for (const bool big_endian : {true, false}) {
            SCOPED_TRACE(std::string(wide ? "64" : "32") + (big_endian ? " big" : " little"));
            ElfBuilder elf(wide, big_endian);
            // This note has type 1, like the record, so only the name can tell the two apart.
            elf.add_note({"GNU\0", 4}, 1, Bytes(16, 0));
            elf.add_version_note({3, 1, 4, 1592});
            EXPECT_EQ(version_in(elf.build()), (FileVersion{3, 1, 4, 1592}));
        }
    }
}

TEST(ReadVersionNote, OtherRecordsAndDamagedFilesGiveNone) {
    ElfBuilder foreign(true, false);
    // This name differs from the record's name by its last letter.
    foreign.add_note({"Pixmerlf\0", 9}, 1, Bytes(8, 1));
    foreign.add_note({"Pixmerle\0", 9}, 2, Bytes(8, 1));  // another type
    foreign.add_note({"Pixmerle\0", 9}, 1, Bytes(4, 1));  // a short descriptor
    foreign.add_note({"Pixmerle", 8}, 1, Bytes(8, 1));    // name without its end mark
    EXPECT_EQ(version_in(foreign.build()), std::nullopt);

    // The damages below rely on this 64-bit little-endian layout, which is why offsets and sizes
    // are written 8 bytes wide.
    const ElfBuilder elf = typical_program();
    ASSERT_TRUE(version_in(elf.build()).has_value());
    // The largest 64-bit value, used as an offset or size that reaches far past any file.
    const std::uint64_t huge = ~std::uint64_t{0};
    // A count of 0 makes the ELF reader take the count from the first entry, which is all zero
    // here.
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> damages = {
        {"bad magic", [&](Bytes& b) { b[1] = 'e'; }},
        {"unknown class", [&](Bytes& b) { b[4] = 3; }},
        {"unknown byte order", [&](Bytes& b) { b[5] = 0; }},
        {"no section table", [&](Bytes& b) { elf.put(b, elf.section_table_field(), 0, 8); }},
        {"table beyond the end",
         [&](Bytes& b) { elf.put(b, elf.section_table_field(), b.size(), 8); }},
        {"table at a huge offset",
         [&](Bytes& b) { elf.put(b, elf.section_table_field(), huge, 8); }},
        {"more sections than the file holds",
         [&](Bytes& b) { elf.put(b, elf.section_count_field(), 0xffff, 2); }},
        {"entries too small", [&](Bytes& b) { elf.put(b, elf.entry_size_field(), 16, 2); }},
        {"count taken from a bogus first entry",
         [&](Bytes& b) { elf.put(b, elf.section_count_field(), 0, 2); }},
        {"notes beyond the end",
         [&](Bytes& b) { elf.put(b, elf.note_offset_field(), b.size() - 4, 8); }},
        {"notes at a huge offset", [&](Bytes& b) { elf.put(b, elf.note_offset_field(), huge, 8); }},
        {"note section larger than the file",
         [&](Bytes& b) { elf.put(b, elf.note_size_field(), huge, 8); }},
        {"note section cut into the header",
         [&](Bytes& b) { elf.put(b, elf.note_size_field(), 10, 8); }},
        {"first note's name too long",
         [&](Bytes& b) { elf.put(b, elf.first_note_field(0), 0xffffffff, 4); }},
        {"first note's descriptor too long",
         [&](Bytes& b) { elf.put(b, elf.first_note_field(4), 0xfffffff0, 4); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // Each damage is applied to a fresh build, so each case checks one fault alone.
        Bytes bytes = elf.build();
        damage(bytes);
        EXPECT_EQ(version_in(bytes), std::nullopt);
    }
}

TEST(ReadVersionNote, EveryTruncationGivesNone) {
    const Bytes whole = typical_program().build();
    // Every length from 0 up to one byte short of the whole file must give nullopt.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(version_in(Bytes(whole.begin(), whole.begin() + static_cast<long>(length))),
                  std::nullopt);
    }
}

TEST(ReadVersionNote, WhatIsNoFileGivesNone) {
    ScratchFolder folder;
    EXPECT_EQ(read_version_note(folder / "missing"), std::nullopt);
    // An existing folder is not a program file and also gives nullopt.
    EXPECT_EQ(read_version_note(folder.path()), std::nullopt);
}

}  // namespace
}  // namespace pixmerle

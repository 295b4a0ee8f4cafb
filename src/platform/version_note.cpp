/*
 * Reads the version note out of an ELF file by way of its section table. The header fixes the
 * field widths and byte order held by ElfFields. section_table locates and bounds the table, and
 * each note section is read through BoundedFile and walked by find_in_notes until one holds the
 * record. Because every read passes through BoundedFile, an offset or size beyond the file either
 * ends the lookup with nullopt or skips that one section.
 */
#include "platform/version_note.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace pixmerle {
namespace {

// Nine bytes including the terminator, because a note's name size counts it; padded, the name
// takes 12 bytes.
constexpr std::string_view kNoteName{"Pixmerle\0", 9};
constexpr std::uint32_t kVersionNoteType = 1;
constexpr std::uint32_t kSectionTypeNote = 7;
// Note sections beyond this size are not ours; never read them whole.
constexpr std::uint64_t kMaxNoteSectionSize = 1 << 16;
// With entries of at most 65535 bytes, this caps the whole table read below 4 GiB.
constexpr std::uint64_t kMaxSectionCount = 1 << 16;

// Reads ranges of a file, refusing every range that does not lie wholly inside it.
class BoundedFile {
  public:
    explicit BoundedFile(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        // size_ stays 0 when the file cannot be opened or is not a regular file, so every read of
        // one or more bytes is refused.
        if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
            size_ = static_cast<std::uint64_t>(info.st_size);
        }
    }
    ~BoundedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    bool read(std::uint64_t offset, std::uint64_t length, std::vector<unsigned char>& out) const {
        // The check never adds offset and length, so it cannot overflow: with size 100, offset 90
        // and length 20, the test 20 > 10 refuses the range.
        if (offset > size_ || length > size_ - offset) return false;
        out.resize(static_cast<size_t>(length));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset + done));
            // A read error, or a file that grew shorter after fstat, fails the whole range; pread
            // uses no shared file position.
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

  private:
    int fd_;
    std::uint64_t size_ = 0;
};

// Decodes the integers of one ELF file: its class fixes the widths, its data byte the order.
class ElfFields {
  public:
    ElfFields(bool wide, bool big_endian) : wide_(wide), big_endian_(big_endian) {}
    bool wide() const { return wide_; }

    std::uint64_t unsigned_at(const std::vector<unsigned char>& bytes, size_t offset,
                              size_t width) const {
        std::uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            // For little-endian data the bytes are taken from the last one back: 0x34 0x12 at
            // width 2 gives 0x1234.
            const size_t index = big_endian_ ? offset + i : offset + width - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return value;
    }
    std::uint16_t u16(const std::vector<unsigned char>& bytes, size_t offset) const {
        return static_cast<std::uint16_t>(unsigned_at(bytes, offset, 2));
    }
    std::uint32_t u32(const std::vector<unsigned char>& bytes, size_t offset) const {
        return static_cast<std::uint32_t>(unsigned_at(bytes, offset, 4));
    }
    // An address or offset field: 32 or 64 bits by class.
    std::uint64_t word(const std::vector<unsigned char>& bytes, size_t offset) const {
        return unsigned_at(bytes, offset, wide_ ? 8 : 4);
    }

  private:
    bool wide_;
    bool big_endian_;
};

struct SectionTable {
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    std::uint64_t entry_size = 0;
};

std::uint64_t round_up(std::uint64_t value, std::uint64_t alignment) {
    // Pads note fields to their alignment: round_up(9, 4) is 12 and round_up(8, 4) is 8.
    return (value + alignment - 1) / alignment * alignment;
}

// Walks the notes of one section's bytes; every length is checked against what is left.
std::optional<FileVersion> find_in_notes(const std::vector<unsigned char>& notes,
                                         std::uint64_t alignment, const ElfFields& fields) {
    std::uint64_t position = 0;
    // Twelve bytes hold a note header: the name size, descriptor size and type words.
    while (notes.size() - position >= 12) {
        const std::uint64_t name_size = fields.u32(notes, position);
        const std::uint64_t desc_size = fields.u32(notes, position + 4);
        const std::uint32_t type = fields.u32(notes, position + 8);
        const std::uint64_t name_at = position + 12;
        const std::uint64_t desc_at = name_at + round_up(name_size, alignment);
        const std::uint64_t next = desc_at + round_up(desc_size, alignment);
        // The padded name size is never less than name_size, so this check also keeps the name
        // inside the bytes.
        if (desc_at + desc_size > notes.size()) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(notes.data() + name_at),
                                    name_size);
        if (name == kNoteName && type == kVersionNoteType && desc_size == 8) {
            FileVersion version{};
            for (size_t i = 0; i < version.size(); ++i) {
                version[i] = fields.u16(notes, desc_at + 2 * i);
            }
            return version;
        }
        // The last note's padding may run past the section's end; nothing follows it then.
        if (next >= notes.size()) return std::nullopt;
        position = next;
    }
    return std::nullopt;
}

std::optional<SectionTable> section_table(const BoundedFile& file,
                                          const std::vector<unsigned char>& header,
                                          const ElfFields& fields) {
    SectionTable table;
    // e_shoff, e_shentsize and e_shnum sit at these offsets in the 64-bit and 32-bit headers.
    table.offset = fields.word(header, fields.wide() ? 40 : 32);
    table.entry_size = fields.u16(header, fields.wide() ? 58 : 46);
    table.count = fields.u16(header, fields.wide() ? 60 : 48);
    // These are the sizes of an ELF64 and an ELF32 section header; a smaller entry would leave the
    // fields read below outside it.
    const std::uint64_t minimum_entry = fields.wide() ? 64 : 40;
    if (table.offset == 0 || table.entry_size < minimum_entry) return std::nullopt;
    if (table.count == 0) {
        // Many sections: the real count is the size field of section 0.
        std::vector<unsigned char> first;
        if (!file.read(table.offset, table.entry_size, first)) return std::nullopt;
        // This is sh_size of section 0.
        table.count = fields.word(first, fields.wide() ? 32 : 20);
    }
    if (table.count > kMaxSectionCount) return std::nullopt;
    return table;
}

}  // namespace

std::optional<FileVersion> read_version_note(const std::filesystem::path& path) {
    const BoundedFile file(path);
    std::vector<unsigned char> header;
    // 52 bytes is the size of a 32-bit header; a 64-bit one is read again below at its full 64
    // bytes.
    if (!file.read(0, 52, header)) return std::nullopt;
    if (std::memcmp(header.data(),
                    "\x7f"
                    "ELF",
                    4) != 0)
        return std::nullopt;
    const unsigned char elf_class = header[4];
    const unsigned char elf_data = header[5];
    if ((elf_class != 1 && elf_class != 2) || (elf_data != 1 && elf_data != 2)) {
        return std::nullopt;
    }
    const ElfFields fields(elf_class == 2, elf_data == 2);
    if (fields.wide() && !file.read(0, 64, header)) return std::nullopt;

    const std::optional<SectionTable> table = section_table(file, header, fields);
    if (!table) return std::nullopt;
    std::vector<unsigned char> sections;
    if (!file.read(table->offset, table->count * table->entry_size, sections)) {
        return std::nullopt;
    }
    std::vector<unsigned char> notes;
    for (std::uint64_t i = 0; i < table->count; ++i) {
        const size_t entry = static_cast<size_t>(i * table->entry_size);
        if (fields.u32(sections, entry + 4) != kSectionTypeNote) continue;
        // These are the entry's sh_offset and sh_size, followed by sh_addralign.
        const std::uint64_t offset = fields.word(sections, entry + (fields.wide() ? 24 : 16));
        const std::uint64_t size = fields.word(sections, entry + (fields.wide() ? 32 : 20));
        const std::uint64_t alignment =
            fields.word(sections, entry + (fields.wide() ? 48 : 32)) == 8 ? 8 : 4;
        // A note section that is too big or lies outside the file is skipped, not fatal; a later
        // note section may still hold the record.
        if (size > kMaxNoteSectionSize || !file.read(offset, size, notes)) continue;
        if (std::optional<FileVersion> version = find_in_notes(notes, alignment, fields)) {
            return version;
        }
    }
    return std::nullopt;
}

}  // namespace pixmerle

#include "codecs/gif/gif_animation_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "codecs/colour_table.h"
#include "codecs/gif/gif_decoder.h"
#include "codecs/gif/gif_library.h"
#include "codecs/gif/lzw_decoder.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

constexpr int kCentisecond = 10;  // milliseconds

// giflib over `input`, which reads `file` from its start and outlives the handle.
GifHandle open_at_start(SourceFile& file, GifInput& input) {
    std::rewind(file.get());
    input = GifInput{{}, file.get()};
    int error = 0;
    GifHandle gif(DGifOpen(&input, read_input, &error));
    if (!gif) throw_gif_error(error);
    return gif;
}

bool is_loop_application(const GifByteType* block) {
    constexpr std::string_view kNetscape = "NETSCAPE2.0";
    constexpr std::string_view kAnimExts = "ANIMEXTS1.0";
    const std::string_view name(reinterpret_cast<const char*>(block + 1), block[0]);
    return name == kNetscape || name == kAnimExts;
}

// What one extension record says, its sub-blocks all read.
struct Extension {
    std::optional<GraphicsControlBlock> control;
    std::optional<int> repeats;  // a loop extension's count
};

Extension read_extension(GifFileType* gif) {
    Extension found;
    int code = 0;
    GifByteType* block = nullptr;
    check(gif, DGifGetExtension(gif, &code, &block));
    // No sub-block at all (a legal, empty comment): the extension is over.
    if (block == nullptr) return found;
    if (code == GRAPHICS_EXT_FUNC_CODE) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) found.control = control;
    }
    const bool loop =
        code == APPLICATION_EXT_FUNC_CODE && block != nullptr && is_loop_application(block);
    for (check(gif, DGifGetExtensionNext(gif, &block)); block != nullptr;
         check(gif, DGifGetExtensionNext(gif, &block))) {
        if (loop && block[0] >= 3 && block[1] == 1 && !found.repeats)
            found.repeats = block[2] | (block[3] << 8);
    }
    return found;
}

// The first pass: the header, whether any frame restores the canvas it drew over, and
// whether any has codes wider than giflib reads (its data is then held while it decodes).
struct Survey {
    AnimationHeader header;
    bool restores_previous = false;
    bool wide_codes = false;
};

// Reads the pixel data of the current frame without decoding it.
void skip_frame_data(GifFileType* gif) {
    int code_size = 0;
    GifByteType* block = nullptr;
    for (check(gif, DGifGetCode(gif, &code_size, &block)); block != nullptr;
         check(gif, DGifGetCodeNext(gif, &block))) {
    }
}

Survey survey(SourceFile& file) {
    GifInput input;
    const GifHandle handle = open_at_start(file, input);
    GifFileType* gif = handle.get();
    Survey found;
    AnimationHeader& header = found.header;
    int disposal = DISPOSAL_UNSPECIFIED;
    std::optional<int> repeats;
    for (;;) {
        try {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            check(gif, DGifGetRecordType(gif, &record));
            if (record == TERMINATE_RECORD_TYPE) break;
            if (record == EXTENSION_RECORD_TYPE) {
                const Extension extension = read_extension(gif);
                if (extension.control) disposal = extension.control->DisposalMode;
                if (extension.repeats && !repeats) repeats = extension.repeats;
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE) continue;
            const int own_code_size = read_image_header(gif, input);
            if (header.frame_count == 0) {
                if (gif->Image.ColorMap == nullptr && gif->SColorMap == nullptr)
                    throw Error("GIF image has no colour table");
                const PixelSize canvas = canvas_for_frame(gif);
                header.width = canvas.width;
                header.height = canvas.height;
            }
            if (own_code_size != 0)
                read_sub_blocks(file.get());
            else
                skip_frame_data(gif);
            found.wide_codes = found.wide_codes || own_code_size != 0;
            found.restores_previous = found.restores_previous || disposal == DISPOSE_PREVIOUS;
            disposal = DISPOSAL_UNSPECIFIED;
            ++header.frame_count;
        } catch (const Error&) {
            // A file cut short in a later frame still shows the frames before it.
            if (header.frame_count == 0) throw;
            break;
        }
    }
    if (header.frame_count == 0) throw Error("GIF data holds no image");
    // 0 repeats for ever; n repeats after the first play.
    if (repeats) header.plays = *repeats == 0 ? 0 : *repeats + 1;
    return found;
}

class GifAnimationReader final : public AnimationReader {
  public:
    GifAnimationReader(SourceFile file, const Survey& found)
        : file_(std::move(file)),
          header_(found.header),
          restores_previous_(found.restores_previous),
          wide_codes_(found.wide_codes),
          gif_(open_at_start(file_, input_)) {}

    const AnimationHeader& header() const override { return header_; }

    std::uint64_t decode_need() const override {
        const auto pixels =
            static_cast<std::uint64_t>(header_.width) * static_cast<std::uint64_t>(header_.height);
        // A frame of wide codes: its data (at most the file) and a row of 16-bit indices.
        const std::uint64_t wide_frame =
            wide_codes_ ? file_.size() + static_cast<std::uint64_t>(kMaxGifSide) * 2 : 0;
        return pixels * (restores_previous_ ? 8 : 4) + static_cast<std::uint64_t>(kMaxGifSide) +
               wide_frame;
    }

    bool next(AnimationFrame& frame) override {
        if (decoded_ == header_.frame_count) return false;
        if (decoded_ == 0) canvas_ = make_image(header_.width, header_.height);
        dispose_previous();
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            check(gif_.get(), DGifGetRecordType(gif_.get(), &record));
            if (record == TERMINATE_RECORD_TYPE) throw Error("GIF data ends before its last frame");
            if (record == EXTENSION_RECORD_TYPE) {
                if (const Extension extension = read_extension(gif_.get()); extension.control)
                    control = *extension.control;
                continue;
            }
            if (record == IMAGE_DESC_RECORD_TYPE) break;
        }
        draw_frame(control, read_image_header(gif_.get(), input_));
        ++decoded_;
        canvas_.opaque = false;
        frame.canvas = &canvas_;
        frame.delay_ms = control.DelayTime * kCentisecond;
        return true;
    }

  private:
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };

    void dispose_previous() {
        if (disposal_ == DISPOSE_BACKGROUND) {
            const std::size_t stride = static_cast<std::size_t>(canvas_.width) * 4;
            for (int y = drawn_.top; y < drawn_.top + drawn_.height; ++y)
                std::memset(canvas_.bgra.data() + static_cast<std::size_t>(y) * stride +
                                static_cast<std::size_t>(drawn_.left) * 4,
                            0, static_cast<std::size_t>(drawn_.width) * 4);
        } else if (disposal_ == DISPOSE_PREVIOUS) {
            canvas_.bgra.swap(saved_);
        }
    }

    // Draws the frame whose header was just read; `own_code_size` as read_image_header gives it.
    void draw_frame(const GraphicsControlBlock& control, int own_code_size) {
        GifFileType* gif = gif_.get();
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr) throw Error("GIF image has no colour table");
        disposal_ = control.DisposalMode;
        if (disposal_ == DISPOSE_PREVIOUS) saved_ = canvas_.bgra;

        ColourTable palette;
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
            const GifColorType& c = map->Colors[i];
            palette.colours[static_cast<std::size_t>(i)] = Bgra{c.Blue, c.Green, c.Red, 255};
        }
        const int transparent = control.TransparentColor;
        // The part of the frame on the canvas.
        drawn_.left = std::min(desc.Left, canvas_.width);
        drawn_.top = std::min(desc.Top, canvas_.height);
        drawn_.width = std::min(desc.Width, canvas_.width - drawn_.left);
        drawn_.height = std::min(desc.Height, canvas_.height - drawn_.top);

        const std::size_t stride = static_cast<std::size_t>(canvas_.width) * 4;
        // Each row as the file stores it, read into `line` by `read_line` and drawn. Indices
        // past the table's 256 (from codes wider than 8 bits) are opaque black, as in the
        // still decode.
        const auto draw_rows = [&](auto& line, auto read_line) {
            line.resize(static_cast<std::size_t>(desc.Width));
            for (const int y : stored_row_order(desc.Height, desc.Interlace)) {
                read_line(line);
                if (y >= drawn_.height) continue;
                std::uint8_t* out = canvas_.bgra.data() +
                                    static_cast<std::size_t>(drawn_.top + y) * stride +
                                    static_cast<std::size_t>(drawn_.left) * 4;
                for (int x = 0; x < drawn_.width; ++x, out += 4) {
                    const int index = line[static_cast<std::size_t>(x)];
                    if (index == transparent) continue;
                    if (index > 255)
                        ColourTable{}.write(out, 0);
                    else
                        palette.write(out, static_cast<std::uint8_t>(index));
                }
            }
        };
        if (own_code_size != 0) {
            const std::vector<std::uint8_t> data = read_sub_blocks(file_.get());
            LzwDecoder lzw(data, own_code_size);
            draw_rows(wide_line_, [&](std::vector<std::uint16_t>& out) { lzw.read(out); });
        } else {
            draw_rows(line_, [&](std::vector<GifPixelType>& out) {
                check(gif, DGifGetLine(gif, out.data(), desc.Width));
            });
        }
    }

    SourceFile file_;
    AnimationHeader header_;
    bool restores_previous_;
    bool wide_codes_;
    GifInput input_;  // what gif_ reads through
    GifHandle gif_;
    int decoded_ = 0;
    Image canvas_;
    std::vector<std::uint8_t> saved_;  // the canvas before a frame of disposal 3
    int disposal_ = DISPOSAL_UNSPECIFIED;
    Rect drawn_;
    std::vector<GifPixelType> line_;
    std::vector<std::uint16_t> wide_line_;  // a row of a frame with codes above 8 bits
};

}  // namespace

std::unique_ptr<AnimationReader> open_gif_animation(SourceFile file) {
    const Survey found = survey(file);
    return std::make_unique<GifAnimationReader>(std::move(file), found);
}

}  // namespace pixmerle

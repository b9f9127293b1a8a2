#include "imagefile/gif_file.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "imagefile/picture_file.h"
#include "platform/picture_limits.h"

namespace {

constexpr int kMaxColours = 256;
constexpr int kMaxSide = 65535;
// The rows of an interlaced frame come in four passes: every eighth row
// from row 0, every eighth from 4, every fourth from 2, every second from 1.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

// Slots of the table that indexes a picture's colours while they are few:
// twice the most it holds, so a probe ends soon.
constexpr uint32_t kColourSlots = 2 * kMaxColours;
constexpr uint32_t kSlotUsed = 0x1000000;
// 2^32 over the golden ratio: neighbouring colours land in distant slots.
constexpr uint32_t kSlotSpread = 2654435761u;

int ReadFromSource(GifFileType* gif, GifByteType* into, int count) {
    return static_cast<int>(static_cast<CPictureSource*>(gif->UserData)->Read(into, static_cast<size_t>(count)));
}

int WriteToStream(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<int>(fwrite(bytes, 1, static_cast<size_t>(count), static_cast<FILE*>(gif->UserData)));
}

// The transparent colour that a graphic control block before the first
// frame names, and reads up to that frame's descriptor. false when the file
// ends or fails first.
bool ReachFirstFrame(GifFileType* gif, int* transparent) {
    *transparent = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &record) == GIF_OK) {
        if (record == IMAGE_DESC_RECORD_TYPE) {
            return DGifGetImageDesc(gif) == GIF_OK;
        }
        if (record != EXTENSION_RECORD_TYPE) {
            return false;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
            return false;
        }
        GraphicsControlBlock control = {};
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            *transparent = control.TransparentColor;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                return false;
            }
        }
    }
    return false;
}

// Draws the frame's rows, as far as the file holds them, into the bottom-up
// picture at the frame's place.
void DrawFrame(GifFileType* gif, int transparent, uint8_t* storage, size_t stride, int pictureHeight) {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[frame.Width]);
    if (line == nullptr) {
        return;
    }
    int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = frame.Interlace ? kPassStart[pass] : 0;
        int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            if (DGifGetLine(gif, line.get(), frame.Width) != GIF_OK) {
                return;
            }
            uint8_t* out = storage + static_cast<size_t>(pictureHeight - 1 - (frame.Top + y)) * stride +
                           static_cast<size_t>(frame.Left) * 3;
            for (int x = 0; x < frame.Width; ++x, out += 3) {
                int index = line[x];
                if (index == transparent) {
                    continue;
                }
                // An index past the map is black, as the bitmap's zero.
                GifColorType colour = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
                out[0] = colour.Blue;
                out[1] = colour.Green;
                out[2] = colour.Red;
            }
        }
    }
}

}  // namespace

HBITMAP ReadGifPicture(CPictureSource& source) {
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromSource, &error);
    if (gif == nullptr) {
        return nullptr;
    }
    HBITMAP picture = nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    if (ReachFirstFrame(gif, &transparent) && (gif->Image.ColorMap != nullptr || gif->SColorMap != nullptr)) {
        const GifImageDesc& frame = gif->Image;
        int width = std::max<int>(gif->SWidth, frame.Left + frame.Width);
        int height = std::max<int>(gif->SHeight, frame.Top + frame.Height);
        // Refused before anything is made: a few bytes may claim any size.
        if (!PictureWithinLimit(width, height)) {
            SetLastError(ERROR_FILE_TOO_LARGE);
        } else if (frame.Width > 0 && frame.Height > 0) {
            picture = CreateBlankBitmap(width, height);
        }
        BITMAP facts = {};
        if (picture != nullptr && GetObjectW(picture, sizeof facts, &facts) != 0 && facts.bmBits != nullptr) {
            DrawFrame(gif, transparent, static_cast<uint8_t*>(facts.bmBits), static_cast<size_t>(facts.bmWidthBytes),
                      height);
        }
    }
    DGifCloseFile(gif, &error);
    return picture;
}

namespace {

// A picture's pixels as palette indices, top row first, and the palette.
struct IndexedPicture {
    std::unique_ptr<uint8_t[]> indices;
    GifColorType colours[kMaxColours];
    int count;
};

uint32_t PixelAt(const PixelBlock& block, int x, int y) {
    const uint8_t* p = block.bits + static_cast<size_t>(block.height - 1 - y) * block.bytesPerRow + x * 3;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Each pixel's index among the picture's own colours; false once a 257th
// colour shows up.
bool IndexExactly(const PixelBlock& block, IndexedPicture& out) {
    uint32_t slots[kColourSlots] = {};
    uint8_t slotIndex[kColourSlots] = {};
    out.count = 0;
    uint8_t* index = out.indices.get();
    for (int y = 0; y < block.height; ++y) {
        for (int x = 0; x < block.width; ++x) {
            uint32_t key = PixelAt(block, x, y) | kSlotUsed;
            uint32_t slot = (key * kSlotSpread) % kColourSlots;
            while (slots[slot] != 0 && slots[slot] != key) slot = (slot + 1) % kColourSlots;
            if (slots[slot] == 0) {
                if (out.count == kMaxColours) {
                    return false;
                }
                slots[slot] = key;
                slotIndex[slot] = static_cast<uint8_t>(out.count);
                out.colours[out.count] =
                    GifColorType{static_cast<GifByteType>(key >> 16), static_cast<GifByteType>(key >> 8),
                                 static_cast<GifByteType>(key)};
                ++out.count;
            }
            *index++ = slotIndex[slot];
        }
    }
    return true;
}

// The picture reduced to the 256 colours that show it best, dithered.
bool Quantise(const PixelBlock& block, IndexedPicture& out) {
    size_t pixels = static_cast<size_t>(block.width) * block.height;
    std::unique_ptr<uint8_t[]> rgba(new (std::nothrow) uint8_t[pixels * 4]);
    liq_attr* options = liq_attr_create();
    if (rgba == nullptr || options == nullptr) {
        if (options != nullptr) liq_attr_destroy(options);
        return false;
    }
    uint8_t* p = rgba.get();
    for (int y = 0; y < block.height; ++y) {
        for (int x = 0; x < block.width; ++x, p += 4) {
            uint32_t colour = PixelAt(block, x, y);
            p[0] = static_cast<uint8_t>(colour >> 16);
            p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour);
            p[3] = 255;
        }
    }
    bool done = false;
    liq_image* image = liq_image_create_rgba(options, rgba.get(), block.width, block.height, 0);
    liq_result* result = nullptr;
    if (image != nullptr && liq_image_quantize(image, options, &result) == LIQ_OK) {
        liq_set_dithering_level(result, 1.0f);
        if (liq_write_remapped_image(result, image, out.indices.get(), pixels) == LIQ_OK) {
            const liq_palette* palette = liq_get_palette(result);
            out.count = static_cast<int>(palette->count);
            for (int i = 0; i < out.count; ++i) {
                const liq_color& c = palette->entries[i];
                out.colours[i] = GifColorType{c.r, c.g, c.b};
            }
            done = true;
        }
        liq_result_destroy(result);
    }
    if (image != nullptr) liq_image_destroy(image);
    liq_attr_destroy(options);
    return done;
}

bool WriteIndexed(FILE* file, const IndexedPicture& picture, int width, int height) {
    int error = 0;
    GifFileType* gif = EGifOpen(file, WriteToStream, &error);
    if (gif == nullptr) {
        return false;
    }
    // The map's size is a power of two of at least two; unused entries stay
    // black.
    int bits = GifBitSize(std::max(picture.count, 2));
    GifColorType colours[kMaxColours] = {};
    std::copy(picture.colours, picture.colours + picture.count, colours);
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours);
    bool written = map != nullptr && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
                   EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; written && y < height; ++y) {
        written = EGifPutLine(gif, picture.indices.get() + static_cast<size_t>(y) * width, width) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

// The block's pixels indexed, exactly or through the quantiser, and
// written as one frame.
bool EncodeGif(const PixelBlock& block, FILE* file) {
    if (block.width > kMaxSide || block.height > kMaxSide) {
        return false;
    }
    std::unique_ptr<IndexedPicture> picture(new (std::nothrow) IndexedPicture);
    if (picture == nullptr) {
        return false;
    }
    picture->indices.reset(new (std::nothrow) uint8_t[static_cast<size_t>(block.width) * block.height]);
    return picture->indices != nullptr && (IndexExactly(block, *picture) || Quantise(block, *picture)) &&
           WriteIndexed(file, *picture, block.width, block.height);
}

}  // namespace

int WriteGifFile(const PixelBlock& block, LPCWSTR path) { return WriteRgbRowsWith(block, path, EncodeGif); }

// fontconfig picks the file, FreeType renders; both are asked once per font.
// Where there is no fontconfig (a browser tab) the faces are the files of a
// fixed folder, TINTORA_FONT_FOLDER: DejaVu Sans and DejaVu Sans Bold.
#include "text/font_cache.h"

#ifndef TINTORA_FONT_FOLDER
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "core/per_device.h"
#include "platform/device.h"
#include "platform/internal/fonts.h"

namespace platform::text {

namespace {

constexpr int kMaxPixelSize = 512;  // larger requests are drawn at this size

struct FaceFile {
    std::string path;
    int index = 0;
    bool bold = false;  // the file itself is bold
    bool italic = false;
};

class FreeTypeFont final : public FontInstance {
public:
    FreeTypeFont(FT_Face face, bool emboldenGlyphs, bool slant)
        : face_(face), embolden_(emboldenGlyphs), slant_(slant) {}
    ~FreeTypeFont() override { FT_Done_Face(face_); }

    const Glyph& GlyphOf(char32_t ch) override {
        auto it = glyphs_.find(ch);
        if (it != glyphs_.end()) return it->second;
        Glyph g;
        FT_UInt index = FT_Get_Char_Index(face_, ch);
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
            FT_GlyphSlot slot = face_->glyph;
            if (embolden_) FT_GlyphSlot_Embolden(slot);
            if (slant_) FT_GlyphSlot_Oblique(slot);
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& b = slot->bitmap;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = static_cast<int>(b.width);
                g.rows = static_cast<int>(b.rows);
                g.coverage.resize(size_t(g.width) * g.rows);
                for (int y = 0; y < g.rows; ++y) {
                    const uint8_t* src = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
                    std::copy_n(src, g.width, g.coverage.begin() + size_t(y) * g.width);
                }
            }
        }
        return glyphs_.emplace(ch, std::move(g)).first->second;
    }

private:
    FT_Face face_;
    bool embolden_;
    bool slant_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// Stands in when no face can be opened at all: hollow boxes.
class BoxFont final : public FontInstance {
public:
    explicit BoxFont(int pixels) {
        height = std::max(pixels, 2);
        ascent = height * 4 / 5;
        descent = height - ascent;
        aveCharWidth = maxCharWidth = std::max(height / 2, 1);
        box_.advance = aveCharWidth + 1;
        box_.width = aveCharWidth;
        box_.rows = ascent;
        box_.top = ascent;
        box_.coverage.assign(size_t(box_.width) * box_.rows, 0);
        for (int y = 0; y < box_.rows; ++y) {
            for (int x = 0; x < box_.width; ++x) {
                if (x == 0 || y == 0 || x == box_.width - 1 || y == box_.rows - 1)
                    box_.coverage[y * box_.width + x] = 255;
            }
        }
        space_.advance = box_.advance;
    }
    const Glyph& GlyphOf(char32_t ch) override { return ch == U' ' ? space_ : box_; }

private:
    Glyph box_, space_;
};

#ifndef TINTORA_FONT_FOLDER
// The configuration being read on its own thread, once BeginFontSetUp began it.
std::future<FcConfig*> g_pendingConfig;

FcConfig* TakeConfig() { return g_pendingConfig.valid() ? g_pendingConfig.get() : FcInitLoadConfigAndFonts(); }
#endif

struct State {
    FT_Library library = nullptr;
#ifndef TINTORA_FONT_FOLDER
    FcConfig* config = nullptr;
#endif
    std::map<std::tuple<std::u16string, bool, bool>, FaceFile> files;
    std::map<std::tuple<std::string, int, int, bool, bool>, std::unique_ptr<FontInstance>> instances;

    State() {
        FT_Init_FreeType(&library);
#ifndef TINTORA_FONT_FOLDER
        config = TakeConfig();
#endif
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        instances.clear();
        if (library) FT_Done_FreeType(library);
#ifndef TINTORA_FONT_FOLDER
        if (config) FcConfigDestroy(config);
#endif
    }
};

// Fonts may be asked for before any device exists and after static
// destruction began; the state goes with the device.
PerDevice<State> g_state;

State& S() { return g_state.Use(); }

#ifdef TINTORA_FONT_FOLDER
// Every face is DejaVu Sans; bold has a file of its own, italic is slanted.
FaceFile FindFile(State&, const std::u16string&, bool bold, bool) {
    std::string folder = TINTORA_FONT_FOLDER;
    return bold ? FaceFile{folder + "/DejaVuSans-Bold.ttf", 0, true, false}
                : FaceFile{folder + "/DejaVuSans.ttf", 0, false, false};
}
#else
bool IsPlatformFace(const std::u16string& face) {
    std::u16string lower;
    for (char16_t c : face) lower.push_back(c >= u'A' && c <= u'Z' ? c + 32 : c);
    return lower.empty() || lower == u"nina" || lower == u"tahoma" || lower == u"system";
}

bool SameFamily(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The best installed match of `family`; with `exact`, nothing unless the
// match is of that family (fontconfig otherwise offers its own substitute).
std::optional<FaceFile> Match(FcConfig* config, const std::string& family, bool exact, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FaceFile> file;
    FcChar8* path = nullptr;
    FcChar8* matched = nullptr;
    bool sameFamily = FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
                      SameFamily(reinterpret_cast<char*>(matched), family);
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && (!exact || sameFamily)) {
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        file = FaceFile{reinterpret_cast<char*>(path), index, weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN};
    }
    FcPatternDestroy(match);
    return file;
}

// An installed face of that name, else a sans face: the phone's own faces
// ("Nina", "Tahoma", "System") are not installed here, nor are most others.
FaceFile FindFile(State& s, const std::u16string& face, bool bold, bool italic) {
    auto key = std::make_tuple(face, bold, italic);
    if (auto it = s.files.find(key); it != s.files.end()) return it->second;
    std::optional<FaceFile> file;
    if (s.config) {
        if (!IsPlatformFace(face)) file = Match(s.config, WideToUtf8(face), true, bold, italic);
        if (!file) file = Match(s.config, "DejaVu Sans", true, bold, italic);
        if (!file) file = Match(s.config, "sans-serif", false, bold, italic);
    }
    s.files[key] = file.value_or(FaceFile{});
    return s.files[key];
}
#endif

// A face file read piece by piece as FreeType asks, where FreeType's own
// opening maps the whole file: a screen of text needs a few tables and a
// few dozen glyphs of a 700 KB face, and only those stay in memory.
unsigned long ReadFace(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return 0;  // a seek, which a positioned read does not need
    ssize_t got = pread(static_cast<int>(stream->descriptor.value), buffer, count, static_cast<off_t>(offset));
    return got < 0 ? 0 : static_cast<unsigned long>(got);
}

// FreeType calls this when the face goes, or when it could not be opened:
// the stream it was lent comes back here.
void CloseFace(FT_Stream stream) {
    std::unique_ptr<FT_StreamRec> owned(stream);
    close(static_cast<int>(owned->descriptor.value));
}

FT_Face OpenFace(FT_Library library, const FaceFile& file) {
    int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    auto stream = std::make_unique<FT_StreamRec>();
    stream->descriptor.value = fd;
    stream->size = static_cast<unsigned long>(facts.st_size);
    stream->read = ReadFace;
    stream->close = CloseFace;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.release();  // CloseFace takes it back
    FT_Face face = nullptr;
    return FT_Open_Face(library, &args, file.index, &face) == 0 ? face : nullptr;
}

int DefaultPixels() { return (Device::Exists() ? Device::Get().profile().dpi : 96) * 8 / 72; }

std::unique_ptr<FontInstance> Open(State& s, const FaceFile& file, const LOGFONTW& font, bool bold, bool italic) {
    int64_t requested = font.lfHeight == 0 ? DefaultPixels() : font.lfHeight;
    FT_Face face = s.library && !file.path.empty() ? OpenFace(s.library, file) : nullptr;
    if (!face) {
        return std::make_unique<BoxFont>(static_cast<int>(std::clamp<int64_t>(std::abs(requested), 1, kMaxPixelSize)));
    }
    int64_t wanted;
    if (requested < 0) {
        wanted = -requested;
    } else {
        // A positive height asks for the cell: ascent plus descent.
        int64_t cellUnits = std::max<int64_t>(face->ascender - face->descender, 1);
        wanted = (requested * face->units_per_EM + cellUnits / 2) / cellUnits;
    }
    int pixels = static_cast<int>(std::clamp<int64_t>(wanted, 1, kMaxPixelSize));
    FT_Set_Pixel_Sizes(face, 0, pixels);
    auto instance = std::make_unique<FreeTypeFont>(face, bold && !file.bold, italic && !file.italic);
    const FT_Size_Metrics& m = face->size->metrics;
    instance->ascent = static_cast<int>((m.ascender + 63) >> 6);
    instance->descent = static_cast<int>((-m.descender + 63) >> 6);
    instance->height = instance->ascent + instance->descent;
    instance->internalLeading = std::max(instance->height - pixels, 0);
    instance->externalLeading = std::max(static_cast<int>((m.height + 32) >> 6) - instance->height, 0);
    instance->maxCharWidth = static_cast<int>((m.max_advance + 63) >> 6);
    if (FT_IS_SCALABLE(face)) {
        int64_t position = -int64_t(face->underline_position) * pixels / face->units_per_EM;
        int64_t thickness = int64_t(face->underline_thickness) * pixels / face->units_per_EM;
        instance->underlineOffset = static_cast<int>(std::clamp<int64_t>(position, 1, instance->descent));
        instance->underlineThickness = static_cast<int>(std::max<int64_t>(thickness, 1));
    }
    instance->aveCharWidth = std::max(instance->GlyphOf(U'x').advance, 1);
    return instance;
}

}  // namespace

#ifndef TINTORA_FONT_FOLDER
void BeginFontSetUp() {
    if (g_state.IfMade() || g_pendingConfig.valid()) return;
    g_pendingConfig = std::async(std::launch::async, FcInitLoadConfigAndFonts);
    // A run that never needed a face still waits for the thread and frees
    // what it read.
    if (Device::Exists()) {
        Device::Get().OnShutdown([] {
            if (!g_pendingConfig.valid()) return;
            if (FcConfig* config = g_pendingConfig.get()) FcConfigDestroy(config);
        });
    }
}
#endif

FontInstance& Resolve(const LOGFONTW& font) {
    State& s = S();
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) face.push_back(font.lfFaceName[i]);
    bool bold = font.lfWeight >= FW_SEMIBOLD;
    bool italic = font.lfItalic != 0;
    FaceFile file = FindFile(s, face, bold, italic);
    auto key = std::make_tuple(file.path, file.index, static_cast<int>(font.lfHeight), bold, italic);
    auto& slot = s.instances[key];
    if (!slot) slot = Open(s, file, font, bold, italic);
    return *slot;
}

}  // namespace platform::text

/*
 * Checks the JPEG reader and writer on pictures computed from formulas, so the expected colour of
 * a pixel can be worked out again after a round trip. Input files come from the writer itself,
 * from MakeJpeg, or from good files whose bytes are then patched or cut. Bitmaps that the reader
 * returns belong to the test, which deletes them. Where an exact answer is wanted, the cjpeg and
 * djpeg programs in /usr/bin give the reference, so those tests need both installed. The last
 * tests cover the bound on a decode that finds no picture, the growing byte buffer and the packing
 * of rows.
 */
#include "imagefile/jpeg_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <jpeglib.h>

#include "platform/jpeg_bounds.h"

#include "image_file_test_support.h"
#include "imagefile/bmp_file.h"

namespace imagefile_test {
namespace {

enum class Coding { Baseline, Progressive, Arithmetic };

// A JPEG made with the library directly, in forms the writer never makes.
// sample(x, y, c) gives component c of pixel (x, y).
void MakeJpeg(const std::u16string& devicePath, int w, int h, int components, J_COLOR_SPACE space, Coding coding,
              const std::function<uint8_t(int, int, int)>& sample) {
    // Opening with "wb" empties a file already there, so tests can call this again and again on
    // one path.
    FILE* file = std::fopen(HostPath(devicePath).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = space;
    // The defaults are derived from the component count and colour space set above, and they
    // overwrite the coding settings. Quality, progression and arithmetic coding therefore have to
    // come after this call and before jpeg_start_compress.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (coding == Coding::Progressive) jpeg_simple_progression(&info);
    if (coding == Coding::Arithmetic) info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * components);
    // The library advances next_scanline as it takes a row, so it is both the loop's counter and
    // the y given to sample.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c) row[x * components + c] = sample(x, info.next_scanline, c);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Up to 61 x 47 no channel wraps: red ends at 60 * 4 = 240, green at 46 * 5 = 230, and blue runs
// from 82 to 188. On a wider picture red starts again at x = 64, which makes a hard edge that JPEG
// blurs.
COLORREF Smooth(int x, int y) { return RGB(x * 4, y * 5, 128 + (x - y)); }

class JpegFileTest : public ImageFileTest {};

TEST_F(JpegFileTest, WrittenFileReadsBackCloseToTheOriginal) {
    // Neither side is a multiple of 8, so the last blocks are partly filled, and a row of 61 * 3 =
    // 183 bytes needs padding in a bitmap.
    OwnedBlock source(61, 47, Smooth);
    std::u16string path = DocumentPath(u"round.jpg");
    ASSERT_EQ(WriteJpegFile(source.block, path.c_str()), 1);
    Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), 4u);
    // FF D8 is the marker that starts a JPEG file.
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    HBITMAP bitmap = ReadJpegFile(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION d = Describe(bitmap);
    EXPECT_EQ(d.dsBm.bmWidth, 61);
    EXPECT_EQ(d.dsBm.bmHeight, 47);
    EXPECT_EQ(d.dsBm.bmBitsPixel, 24);
    long total = 0;
    for (int y = 0; y < 47; ++y) {
        for (int x = 0; x < 61; ++x) {
            int distance = ChannelDistance(PixelOf(bitmap, x, y), source.At(x, y));
            EXPECT_LE(distance, 24) << x << "," << y;
            total += distance;
        }
    }
    // The loop bounds a single pixel at 24; this bounds the average. The division drops the
    // fraction, so the sum over the 2867 pixels has to stay below 4 * 2867 = 11468.
    EXPECT_LT(total / (61 * 47), 4);
    DeleteObject(bitmap);
}

TEST_F(JpegFileTest, OnePixelAndPrimaryColoursStayInPlace) {
    // Pure red and pure blue turn into one another if the channel order is swapped on one side,
    // which a grey or mixed colour could hide.
    for (COLORREF colour : {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0)}) {
        OwnedBlock source(1, 1, [&](int, int) { return colour; });
        std::u16string path = DocumentPath(u"one.jpg");
        ASSERT_EQ(WriteJpegFile(source.block, path.c_str()), 1);
        HBITMAP bitmap = ReadJpegFile(path.c_str());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(Describe(bitmap).dsBm.bmWidth, 1);
        EXPECT_EQ(Describe(bitmap).dsBm.bmHeight, 1);
        EXPECT_LE(ChannelDistance(PixelOf(bitmap, 0, 0), colour), 8) << std::hex << PixelOf(bitmap, 0, 0);
        DeleteObject(bitmap);
    }
}

TEST_F(JpegFileTest, GreyscaleCmykProgressiveAndArithmeticFilesLoadInColour) {
    std::u16string path = DocumentPath(u"form.jpg");
    const struct {
        const char* name;
        int components;
        J_COLOR_SPACE space;
        Coding coding;
        std::function<uint8_t(int, int, int)> sample;
        COLORREF expected;
    } cases[] = {
        {"grey", 1, JCS_GRAYSCALE, Coding::Baseline, [](int, int, int) { return uint8_t{90}; }, RGB(90, 90, 90)},
        // Inverted CMYK, as the Adobe marker the library writes says: red is
        // no cyan ink (255), full magenta and yellow (0), no black (255).
        {"cmyk", 4, JCS_CMYK, Coding::Baseline, [](int, int, int c) { return uint8_t(c == 0 || c == 3 ? 255 : 0); },
         RGB(255, 0, 0)},
        {"cmyk-blue", 4, JCS_CMYK, Coding::Baseline,
         [](int, int, int c) { return uint8_t(c == 2 || c == 3 ? 255 : 0); }, RGB(0, 0, 255)},
        {"progressive", 3, JCS_RGB, Coding::Progressive, [](int, int, int c) { return uint8_t(c == 1 ? 200 : 20); },
         RGB(20, 200, 20)},
        {"arithmetic", 3, JCS_RGB, Coding::Arithmetic, [](int, int, int c) { return uint8_t(c == 2 ? 220 : 30); },
         RGB(30, 30, 220)},
    };
    for (const auto& c : cases) {
        // The samples are the same all over the picture, so the coding loses next to nothing and a
        // tolerance of 6 is enough. For "cmyk-blue" the inverted values mean full cyan and magenta
        // with no yellow or black, which is blue.
        MakeJpeg(path, 40, 24, c.components, c.space, c.coding, c.sample);
        HBITMAP bitmap = ReadJpegFile(path.c_str());
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(Describe(bitmap).dsBm.bmBitsPixel, 24) << c.name;
        EXPECT_EQ(Describe(bitmap).dsBm.bmWidth, 40) << c.name;
        // The first and last pixels and one in between: a wrong row length or a picture cut short
        // would show at (39, 23).
        for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 23}, std::pair{17, 11}}) {
            EXPECT_LE(ChannelDistance(PixelOf(bitmap, x, y), c.expected), 6)
                << c.name << " " << std::hex << PixelOf(bitmap, x, y);
        }
        DeleteObject(bitmap);
    }
}

TEST_F(JpegFileTest, NonJpegFilesGiveNothingAndLeaveNothingOpen) {
    OwnedBlock source(5, 5, Smooth);
    std::u16string bmp = DocumentPath(u"really-a-bitmap.jpg");
    ASSERT_EQ(WriteBmpFile(source.block, bmp.c_str()), 1);
    std::u16string empty = DocumentPath(u"empty.jpg");
    WriteBytes(empty, {});
    std::u16string noise = DocumentPath(u"noise.jpg");
    // A start marker, then a frame header whose length is 3. The length counts its own two bytes,
    // so one byte is left, too few for the precision, sides and components.
    WriteBytes(noise, {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01, 0x02});
    // Counted after the input files are written, so that a difference at the end can come from the
    // reads alone.
    int descriptors = OpenDescriptors();
    for (const std::u16string& path : {bmp, empty, noise, DocumentPath(u"missing.jpg"), std::u16string(u"\\Windows")}) {
        EXPECT_EQ(ReadJpegFile(path.c_str()), nullptr);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(JpegFileTest, FileCutShortLoadsWithTheRestFilledIn) {
    OwnedBlock source(160, 120, Smooth);
    std::u16string path = DocumentPath(u"cut.jpg");
    ASSERT_EQ(WriteJpegFile(source.block, path.c_str()), 1);
    Bytes whole = ReadBytes(path);
    // Keeps the first three fifths, so 5000 bytes would become 3000. The headers and the upper
    // rows survive, and the library supplies an end marker when the data runs out.
    WriteBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 5)));
    HBITMAP bitmap = ReadJpegFile(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Describe(bitmap).dsBm.bmWidth, 160);
    EXPECT_EQ(Describe(bitmap).dsBm.bmHeight, 120);
    // Rows are coded from the top down, so this pixel lies in the part that was kept. Nothing is
    // asked of the pixels below the cut.
    EXPECT_LE(ChannelDistance(PixelOf(bitmap, 1, 1), source.At(1, 1)), 24);
    DeleteObject(bitmap);
}

// A progressive file whose later scan names a component the frame lacks:
// the library has set up its whole-picture buffers when it finds out.
TEST_F(JpegFileTest, FileRejectedHalfwayLeavesNothingBehind) {
    std::u16string path = DocumentPath(u"broken.jpg");
    MakeJpeg(path, 64, 64, 3, JCS_RGB, Coding::Progressive, [](int x, int y, int c) { return uint8_t(x * y + c); });
    Bytes file = ReadBytes(path);
    int scans = 0;
    // The bound keeps i + 5, the furthest byte touched, inside the file.
    for (size_t i = 0; i + 5 < file.size(); ++i) {
        // Coded data follows an FF byte with a zero or a restart marker, so FF DA there cannot be
        // mistaken for a scan. The count goes up only when both bytes match, because && stops at
        // the first false part. After the marker come two length bytes and the component count,
        // which puts the first id at i + 5.
        if (file[i] == 0xFF && file[i + 1] == 0xDA && ++scans == 3) {
            file[i + 5] = 0x77;  // the first component id of the scan
            break;
        }
    }
    // With fewer than three scans nothing was patched, and the null expected below would prove
    // nothing.
    ASSERT_EQ(scans, 3);
    WriteBytes(path, file);
    int descriptors = OpenDescriptors();
    EXPECT_EQ(ReadJpegFile(path.c_str()), nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // The jump point is set afresh: the next file loads.
    MakeJpeg(path, 8, 8, 3, JCS_RGB, Coding::Baseline, [](int, int, int) { return uint8_t{1}; });
    // A good file at the same path has to load after the failed one.
    HBITMAP bitmap = ReadJpegFile(path.c_str());
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
}

TEST_F(JpegFileTest, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    std::u16string path = DocumentPath(u"huge.jpg");
    MakeJpeg(path, 16, 16, 3, JCS_RGB, Coding::Baseline, [](int, int, int) { return uint8_t{1}; });
    Bytes file = ReadBytes(path);
    // After FF C0 come two length bytes and the precision, then the height at i + 5 and the width
    // at i + 7, high byte first. FF 10 is 65296, just under the library's usual limit of 65500, so
    // the header is one the library itself accepts. At three bytes a pixel the picture would need
    // almost 12.8 billion bytes.
    for (size_t i = 0; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = file[i + 7] = 0xFF;  // 65296 x 65296
            file[i + 6] = file[i + 8] = 0x10;
            break;
        }
    }
    WriteBytes(path, file);
    EXPECT_EQ(ReadJpegFile(path.c_str()), nullptr);
}

// A start marker and then zeros without end: a decode that finds no picture
// stops once it has read past the bound, not at the end of the data.
TEST(JpegBoundsTest, EndlessZerosAfterTheStartMarkerEndTheDecode) {
    // The source manager has to stay the first member: the library hands back a pointer to it, and
    // fill_input_buffer casts that to Endless.
    struct Endless {
        jpeg_source_mgr source{};
        JOCTET block[65536] = {0xFF, 0xD8};
        // Bytes given to the library so far; zero also marks the first fill.
        int64_t handed = 0;
    } endless;
    endless.source.init_source = [](j_decompress_ptr) {};
    endless.source.term_source = [](j_decompress_ptr) {};
    endless.source.resync_to_restart = jpeg_resync_to_restart;
    // The pointer moves before the count shrinks, because both steps take the smaller of the
    // request and what the buffer still holds. A skip beyond the buffer simply empties it, since
    // zeros follow wherever it would end.
    endless.source.skip_input_data = [](j_decompress_ptr info, long bytes) {
        info->src->next_input_byte += std::min<long>(bytes, long(info->src->bytes_in_buffer));
        info->src->bytes_in_buffer -= size_t(std::min<long>(bytes, long(info->src->bytes_in_buffer)));
    };
    endless.source.fill_input_buffer = [](j_decompress_ptr info) -> boolean {
        auto* self = reinterpret_cast<Endless*>(info->src);
        // The start marker goes out with the first block and is wiped before the second. Left in
        // place it would come round again, and the library would stop on a repeated start marker
        // instead of on the bound.
        if (self->handed > 0) self->block[0] = self->block[1] = 0;
        self->handed += int64_t(sizeof self->block);
        info->src->next_input_byte = self->block;
        info->src->bytes_in_buffer = sizeof self->block;
        return TRUE;
    };
    // The manager is the first member so that error_exit can turn the library's error pointer into
    // the whole struct and find the jump buffer.
    struct Failure {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } failure;
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&failure.manager);
    // The library expects error_exit not to return, and its own version ends the process. The jump
    // brings control back to the setjmp below, with msg_code still telling what went wrong.
    failure.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<Failure*>(common->err)->jump, 1);
    };
    failure.manager.emit_message = [](j_common_ptr, int) {};
    // Declared before setjmp, so the jump back does not leave its scope and it is destroyed in the
    // normal way.
    platform::JpegBounds bounds;
    jpeg_create_decompress(&info);
    if (setjmp(failure.jump) == 0) {
        // Set after jpeg_create_decompress, which clears the struct apart from its error pointer,
        // and before the bounds are installed on it.
        info.src = &endless.source;
        bounds.Install(info);
        jpeg_read_header(&info, TRUE);
        ADD_FAILURE() << "a header was found in zeros";
    }
    // The code tells the bound's own stop from any other error the library could raise on this
    // data.
    EXPECT_EQ(failure.manager.msg_code, platform::JpegBounds::kNoPicture);
    // Data is handed over in whole blocks, so the count may pass the bound by up to one block of
    // 65536 bytes.
    EXPECT_LE(endless.handed, platform::kMaxJpegBytesBeforeScan + int64_t(sizeof endless.block));
    jpeg_destroy_decompress(&info);
}

TEST_F(JpegFileTest, SaveIntoAMissingFolderOrOfAnEmptyBlockFails) {
    OwnedBlock source(2, 2, Smooth);
    EXPECT_EQ(WriteJpegFile(source.block, u"\\My Documents\\No Such Folder\\a.jpg"), 0);
    EXPECT_FALSE(std::filesystem::exists(HostPath(u"\\My Documents\\No Such Folder")));
    PixelBlock empty{};
    EXPECT_EQ(WriteJpegFile(empty, DocumentPath(u"empty.jpg").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(HostPath(DocumentPath(u"empty.jpg"))));
}

// Exits 0 when both writers report the failure of a store that takes only
// a few kilobytes more.
void SaveBothWithAFullStore(const PixelBlock& block, const std::u16string& jpegPath, const std::u16string& bmpPath) {
    // By default this signal kills a process that writes past its file size limit. Ignored, it
    // lets the write fail with an error that the writers can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    // The limit holds for one file at a time. Lowering the hard limit too cannot be undone by an
    // ordinary process, so this function belongs in a child and not in the test process itself.
    limit.rlim_cur = limit.rlim_max = 16384;
    setrlimit(RLIMIT_FSIZE, &limit);
    int jpeg = WriteJpegFile(block, jpegPath.c_str());
    int bmp = WriteBmpFile(block, bmpPath.c_str());
    // Leaves without running exit handlers or flushing stdio buffers copied from the parent.
    _exit(jpeg == 0 && bmp == 0 ? 0 : 1);
}

// A full store: the child process may write only a few kilobytes, so the
// library's writes come up short.
TEST_F(JpegFileTest, ShortWriteFailsAndLeavesTheOldFileByteForByte) {
    OwnedBlock before(8, 8, Smooth);
    std::u16string path = DocumentPath(u"kept.jpg");
    ASSERT_EQ(WriteJpegFile(before.block, path.c_str()), 1);
    Bytes old = ReadBytes(path);
    // Taken before the failed saves, so a leftover temporary file or a partial kept.bmp would show
    // as a new entry.
    std::vector<std::string> entries = FolderEntries(u"\\My Documents");
    // Noise compresses badly. As a bitmap the picture takes 400 * 400 * 3 = 480000 bytes, far over
    // the 16384 allowed.
    OwnedBlock noisy(400, 400, [](int x, int y) { return RGB((x * 7919) ^ y, (y * 104729) ^ x, x * y); });
    EXPECT_EXIT(SaveBothWithAFullStore(noisy.block, path, DocumentPath(u"kept.bmp")), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FolderEntries(u"\\My Documents"), entries);
}

// What a command printed on its standard output, as bytes.
Bytes OutputOf(const std::string& command) {
    Bytes out;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives an empty result, which the callers' checks on size or
    // emptiness turn into a failure.
    if (pipe == nullptr) return out;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.insert(out.end(), chunk, chunk + got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// Pixels with edges and grain, so every coefficient of the coding matters.
COLORREF Grainy(int x, int y) {
    // Unsigned arithmetic, so the products wrap in a defined way and the pattern is the same on
    // each run. At (0, 0) the hash is 0 and the colour is RGB(0, 0, 40); blue jumps by 160 across
    // the diagonal.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    return RGB((x * 5 + (h & 31)) & 255, (y * 3 + ((h >> 5) & 63)) & 255, (x > y ? 200 : 40) + ((h >> 11) & 15));
}

// Rows go out from the top, red first and without padding, as a binary PPM needs. The stream
// closes on return, so the file is complete before cjpeg opens it.
void WritePpm(const OwnedBlock& source, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << source.block.width << " " << source.block.height << "\n255\n";
    for (int y = 0; y < source.block.height; ++y) {
        for (int x = 0; x < source.block.width; ++x) {
            COLORREF c = source.At(x, y);
            out.put(static_cast<char>(GetRValue(c)))
                .put(static_cast<char>(GetGValue(c)))
                .put(static_cast<char>(GetBValue(c)));
        }
    }
}

// The writer's file is the one the library's own compressor makes at its
// default quality from the same pixels, byte for byte.
TEST_F(JpegFileTest, WriterMakesTheFileCjpegMakes) {
    // With colour sampled at half size the coder works in squares of 16 pixels. 61 x 47 leaves
    // partial squares on both sides, 1 x 1 is nearly all filling, and 64 x 16 is four whole
    // squares.
    for (auto [w, h] : {std::pair{61, 47}, std::pair{1, 1}, std::pair{64, 16}}) {
        OwnedBlock source(w, h, Grainy);
        std::u16string path = DocumentPath(u"ours.jpg");
        ASSERT_EQ(WriteJpegFile(source.block, path.c_str()), 1);
        std::filesystem::path ppm = HostPath(DocumentPath(u"same.ppm"));
        WritePpm(source, ppm);
        Bytes reference = OutputOf("/usr/bin/cjpeg -quality 75 '" + ppm.string() + "'");
        ASSERT_FALSE(reference.empty());
        // A plain truth check keeps a mismatch from printing both files in full.
        EXPECT_TRUE(ReadBytes(path) == reference) << w << " x " << h;
    }
}

// The reader's pixels are the library's own decompressor's, exactly, in
// every coding and colour form it converts itself.
TEST_F(JpegFileTest, ReaderDecodesWhatDjpegDecodes) {
    std::u16string path = DocumentPath(u"form.jpg");
    // A COLORREF holds red in its low byte, so components 0, 1 and 2 are red, green and blue. The
    // grey case asks for component 0 and so gets the red values.
    auto grainy = [](int x, int y, int c) { return uint8_t(Grainy(x, y) >> (8 * c)); };
    const struct {
        const char* name;
        // The file is made when the loop calls this, not when the table is built, because the
        // cases share one path.
        std::function<void()> make;
    } cases[] = {
        {"written by the writer",
         [&] {
             OwnedBlock source(61, 47, Grainy);
             WriteJpegFile(source.block, path.c_str());
         }},
        {"grey", [&] { MakeJpeg(path, 33, 20, 1, JCS_GRAYSCALE, Coding::Baseline, grainy); }},
        {"progressive", [&] { MakeJpeg(path, 45, 31, 3, JCS_RGB, Coding::Progressive, grainy); }},
        {"arithmetic", [&] { MakeJpeg(path, 17, 9, 3, JCS_RGB, Coding::Arithmetic, grainy); }},
    };
    for (const auto& c : cases) {
        c.make();
        HBITMAP bitmap = ReadJpegFile(path.c_str());
        ASSERT_NE(bitmap, nullptr) << c.name;
        // Asking for RGB gives a grey file three bytes a pixel too, so one comparison serves all
        // the cases.
        Bytes ppm = OutputOf("/usr/bin/djpeg -rgb -pnm '" + HostPath(path).string() + "'");
        DIBSECTION d = Describe(bitmap);
        int w = d.dsBm.bmWidth;
        int h = d.dsBm.bmHeight;
        std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        // For 61 x 47 the header is 13 bytes and the pixels 8601, so 8614 in all. The exact size
        // makes the indexing below stay inside the output.
        ASSERT_EQ(ppm.size(), header.size() + static_cast<size_t>(w) * h * 3) << c.name;
        ASSERT_TRUE(std::equal(header.begin(), header.end(), ppm.begin())) << c.name;
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = ppm.data() + header.size() + (static_cast<size_t>(y) * w + x) * 3;
                differing += PixelOf(bitmap, x, y) != RGB(p[0], p[1], p[2]);
            }
        }
        EXPECT_EQ(differing, 0) << c.name;
        DeleteObject(bitmap);
    }
}

TEST(ByteBufferTest, GrowsInWholeStepsAndReservesOnce) {
    CByteBuffer buffer;
    EXPECT_EQ(buffer.capacity, 0);
    EXPECT_EQ(buffer.growBy, 116160);
    EXPECT_EQ(buffer.AppendByte(7), 1);
    EXPECT_EQ(buffer.capacity, 116160);
    std::vector<uint8_t> block(116160, 1);
    // One byte is already held, so this makes 116161, one more than a single step, and the
    // capacity goes to two steps.
    EXPECT_EQ(buffer.Append(block.data(), static_cast<int>(block.size())), 1);
    EXPECT_EQ(buffer.capacity, 232320);
    EXPECT_EQ(buffer.length, 116161);
    EXPECT_EQ(buffer.data[0], 7);
    EXPECT_EQ(buffer.data[116160], 1);
    // A 1024 x 768 picture takes 21 steps.
    CByteBuffer picture;
    // 1024 * 768 * 3 is 2359296 bytes. Twenty steps give 2323200, which is too little, so the
    // capacity is rounded up to twenty-one.
    EXPECT_EQ(picture.Reserve(1024 * 768 * 3), 1);
    EXPECT_EQ(picture.capacity, 21 * 116160);
    // Added to the 116161 bytes held, this length does not fit an int. The refusal has to come
    // before any copying, as the block is far shorter than the length claims, and the contents
    // must stay as they were.
    EXPECT_EQ(buffer.Append(block.data(), 0x7FFFFFFF), 0);
    EXPECT_EQ(buffer.length, 116161);
    EXPECT_EQ(buffer.data[116160], 1);
}

TEST(AppendRgbRowsTest, TopRowFirstRedGreenBlueWithoutPadding) {
    OwnedBlock source(2, 2, [](int x, int y) { return RGB(10 + x, 20 + y, 30 + x + y); });
    CByteBuffer buffer;
    ASSERT_EQ(AppendRgbRows(source.block, buffer), 1);
    // Two pixels take 6 bytes here, where a bitmap row would be padded to 8, so stray padding or a
    // bottom row first would shift the values.
    const uint8_t expected[] = {10, 20, 30, 11, 20, 31, 10, 21, 31, 11, 21, 32};
    ASSERT_EQ(buffer.length, 12);
    EXPECT_EQ(std::memcmp(buffer.data.get(), expected, 12), 0);
}

}  // namespace
}  // namespace imagefile_test

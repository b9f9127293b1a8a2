// What one JPEG decode may cost, for the program's reader and the shell's
// thumbnail picker alike, so that a few kilobytes of hostile file never
// hold either for seconds or take gigabytes: the scans a file may hold, the
// memory of a multi-scan file's coefficients, the total work of its scans,
// and the bytes read before the first scan begins.
//
// A decoder makes one JpegBounds, calls Install after giving the library
// its source and before jpeg_read_header, then CheckCoefficients after
// jpeg_read_header. A bound that is passed ends the decode through the
// error manager's error_exit, with a message of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/picture_limits.h"

namespace platform {

// The memory the JPEG library may take for one decode (a progressive
// file's coefficients of the whole picture among it).
inline constexpr long kMaxJpegLibraryMemory = 1L << 30;

// Scans a JPEG file may hold before its decode is stopped. Real files have
// at most a few dozen; each scan costs a pass over the whole picture.
inline constexpr int kMaxJpegScans = 300;

// The coefficients a multi-scan (progressive) file keeps for the whole
// picture: at most as many bytes as the picture itself may take.
inline constexpr int64_t kMaxJpegCoefficientBytes = kMaxPictureBytes;

// The work of all the scans of one file, counted in blocks decoded, each
// restart counted as kJpegRestartWork blocks (resetting the entropy
// decoder costs about as much as four empty blocks). The usual ten-scan
// progression of a colour picture at the size limit needs two thirds of
// it (a picture without subsampled colour, above 150 million pixels, needs
// more); 300 empty scans over such a picture need thirty times it. It ends
// a decode in half a second, a little over a second in a browser.
inline constexpr int64_t kMaxJpegScanWork = int64_t{32} << 20;
inline constexpr int64_t kJpegRestartWork = 4;

// The bytes a file may hold before its first scan: markers, metadata and an
// embedded thumbnail take far less; a file of zeros behind a start marker
// would otherwise be read to its end in search of a picture.
inline constexpr int64_t kMaxJpegBytesBeforeScan = int64_t{64} << 20;

class JpegBounds {
public:
    // The bounds' messages, after the library's own.
    enum Message { kTooManyScans = 1000, kTooMuchWork, kNoPicture, kTooManyCoefficients };

    void Install(jpeg_decompress_struct& info) {
        info.client_data = this;
        info.mem->max_memory_to_use = kMaxJpegLibraryMemory;
        info.err->addon_message_table = kMessages;
        info.err->first_addon_message = kTooManyScans;
        info.err->last_addon_message = kTooManyCoefficients;
        progress_.progress_monitor = Monitor;
        info.progress = &progress_;
        fill_ = info.src->fill_input_buffer;
        info.src->fill_input_buffer = Fill;
    }

    // A file whose coefficients would pass their bound is refused before
    // they are made.
    void CheckCoefficients(jpeg_decompress_struct& info) {
        if (!jpeg_has_multiple_scans(&info) && !info.buffered_image) return;
        int64_t bytes = 0;
        for (int i = 0; i < info.num_components; ++i) {
            const jpeg_component_info& c = info.comp_info[i];
            bytes += RoundUp(c.width_in_blocks, c.h_samp_factor) * RoundUp(c.height_in_blocks, c.v_samp_factor) *
                     int64_t{sizeof(JBLOCK)};
        }
        if (bytes > kMaxJpegCoefficientBytes)
            ERREXIT1(&info, kTooManyCoefficients, int(kMaxJpegCoefficientBytes >> 20));
    }

private:
    static int64_t RoundUp(int64_t value, int64_t step) { return step > 0 ? (value + step - 1) / step * step : value; }

    // Called before each row of a scan is taken in: the scan's row is
    // counted as the work about to be done.
    static void Monitor(j_common_ptr common) {
        auto* info = reinterpret_cast<j_decompress_ptr>(common);
        auto* self = static_cast<JpegBounds*>(info->client_data);
        if (info->input_scan_number > kMaxJpegScans) ERREXIT1(info, kTooManyScans, kMaxJpegScans);
        if (info->comps_in_scan <= 0) return;
        // A row of a one-component scan is as many block rows as the
        // component's vertical sampling.
        const int64_t mcus =
            int64_t{info->MCUs_per_row} * (info->comps_in_scan == 1 ? info->cur_comp_info[0]->v_samp_factor : 1);
        int64_t work = mcus * info->blocks_in_MCU;
        if (info->restart_interval > 0)
            work += (mcus + info->restart_interval - 1) / info->restart_interval * kJpegRestartWork;
        self->work_ += work;
        if (self->work_ > kMaxJpegScanWork) ERREXIT(info, kTooMuchWork);
    }

    static boolean Fill(j_decompress_ptr info) {
        auto* self = static_cast<JpegBounds*>(info->client_data);
        const boolean filled = self->fill_(info);
        self->read_ += int64_t(info->src->bytes_in_buffer);
        if (info->input_scan_number == 0 && self->read_ > kMaxJpegBytesBeforeScan)
            ERREXIT1(info, kNoPicture, int(kMaxJpegBytesBeforeScan >> 20));
        return filled;
    }

    static constexpr const char* kMessages[] = {
        "Too many scans in this file (more than %d)",
        "Too much work in the scans of this file",
        "No picture in the first %d MB of this file",
        "The coefficients of this file would take more than %d MB",
        nullptr,
    };

    jpeg_progress_mgr progress_{};
    boolean (*fill_)(j_decompress_ptr) = nullptr;
    int64_t work_ = 0;
    int64_t read_ = 0;
};

}  // namespace platform

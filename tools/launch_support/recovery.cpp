/*
 * Keeps one file in the device's home in step with the unsaved picture and brings back what an
 * earlier session left there. KeepRecoveryCopy sets up the global Keeper and registers OnIdle,
 * which does a pending restore, follows the editor's change count and then writes, removes or
 * waits. FinishRecoveryCopy settles the file a last time without the waits. The functions in
 * namespace recovery handle the file's contents.
 */
#include "tools/launch_support/recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/globals.h"
#include "platform/device.h"
#include "platform/internal/host_files.h"
#include "tools/launch_support/recovery_copy.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kCopyName[] = "recovery-copy";
constexpr char kDamagedSuffix[] = ".damaged";
constexpr char kEarlierSuffix[] = ".earlier";
// Input counts as paused after this long without any.
constexpr long long kPauseMs = 500;
// Input that goes on without changing the picture (the cursor moved with the
// pen up) holds the copy back no longer than this after the last change.
constexpr long long kLatestMs = 1500;
// Two copies are at least this far apart.
constexpr long long kSpacingMs = 2000;

// `owned` decides what may happen to the file: an owned copy is overwritten or deleted, any other
// is set aside before a write. `kept` tells whether the copy is up to date, while `seen` only
// serves the timing.
struct Keeper {
    std::filesystem::path file;
    bool restorePending = false;
    bool owned = false;      // the copy in the home is this session's work
    unsigned long kept = 0;  // the picture's change count in that copy
    unsigned long seen = 0;  // the change count when last looked at
    Clock::time_point changedAt;
    std::optional<Clock::time_point> writtenAt;
    bool failureShown = false;
};

std::optional<Keeper> g_keeper;

long long Since(Clock::time_point then) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count();
}

// With kept at 7 and the change count at 8 the copy is stale; modified work without an owned copy
// is stale at any count.
bool Stale(const Keeper& keeper) {
    return g_editor.IsModified() && (!keeper.owned || g_editor.ChangeCount() != keeper.kept);
}

// A copy this session did not take (it was given a PATH) holds an earlier
// session's work: it is set aside, not written over.
void SetAsideEarlierCopy(const Keeper& keeper) {
    struct stat st;
    // lstat looks at the name itself, so even a link that leads nowhere counts as something to set
    // aside.
    if (lstat(keeper.file.c_str(), &st) != 0) return;
    std::filesystem::path aside;
    if (recovery::SetAside(keeper.file, kEarlierSuffix, &aside))
        std::fprintf(stderr, "tintora: the recovery copy of an earlier session is kept as %s\n", aside.c_str());
}

bool Write(Keeper& keeper) {
    if (!keeper.owned) SetAsideEarlierCopy(keeper);
    const unsigned long count = g_editor.ChangeCount();
    const CanvasEditorSnapshot own = g_editor.Snapshot();
    LPCWSTR wide = own.documentPath.GetWide();
    CSurfaceRows rows(g_editor.picture);
    std::string error = "the picture cannot be copied";
    // Noted before the attempt, so a failed write is also followed by the full spacing.
    keeper.writtenAt = Clock::now();
    if (rows.block.bits && recovery::Write(keeper.file, rows.block, wide ? wide : u"", own.documentType, &error)) {
        keeper.owned = true;
        keeper.kept = count;
        keeper.failureShown = false;
        return true;
    }
    // A run of failures is reported once; the next success arms the message again.
    if (!keeper.failureShown)
        std::fprintf(stderr, "tintora: cannot keep the recovery copy %s (%s); trying again\n", keeper.file.c_str(),
                     error.c_str());
    keeper.failureShown = true;
    return false;
}

void Remove(Keeper& keeper) {
    unlink(keeper.file.c_str());
    keeper.owned = false;
}

// Returns true only when the picture is back in the editor. When the editor does not take it, the
// file stays and `owned` stays false, so a later write sets it aside first.
bool Restore(Keeper& keeper) {
    recovery::Found found = recovery::Read(keeper.file);
    if (found.kind == recovery::Found::Kind::None) return false;
    if (found.kind == recovery::Found::Kind::Bad) {
        std::filesystem::path aside;
        bool moved = recovery::SetAside(keeper.file, kDamagedSuffix, &aside);
        std::fprintf(stderr, "tintora: the recovery copy %s is not used: %s%s%s\n", keeper.file.c_str(),
                     found.reason.c_str(), moved ? "; it is kept as " : "", moved ? aside.c_str() : "");
        return false;
    }
    recovery::Document& document = *found.document;
    CTextString path(document.path.c_str());
    if (g_editor.RestoreDocument(CreateBitmapFromBlock(document.Picture()), path, document.type) !=
        CCanvasEditor::kDocumentDone) {
        std::fprintf(stderr, "tintora: the recovery copy %s cannot be opened now; it stays for a later start\n",
                     keeper.file.c_str());
        return false;
    }
    keeper.owned = true;
    // Both counts start from the restored state, so the same picture is not written again at once.
    keeper.kept = keeper.seen = g_editor.ChangeCount();
    return true;
}

// Returns the milliseconds until a write falls due, or -1 when nothing is pending.
int OnIdle(long long quietMs) {
    Keeper& keeper = *g_keeper;
    if (keeper.restorePending) {
        // Cleared before the attempt, so the restore is tried once, however it ends.
        keeper.restorePending = false;
        if (Restore(keeper)) return 0;
    }
    if (g_editor.ChangeCount() != keeper.seen) {
        keeper.seen = g_editor.ChangeCount();
        keeper.changedAt = Clock::now();
    }
    if (!g_editor.IsModified()) {
        if (keeper.owned) Remove(keeper);
        return -1;
    }
    if (!Stale(keeper)) return -1;
    // With 200 ms of quiet and the last change 1400 ms ago the wait is min(300, 100) = 100 ms. If
    // a copy was written 500 ms ago, the spacing raises that to 1500; it is applied last and so
    // overrides both.
    long long wait = std::min(kPauseMs - quietMs, kLatestMs - Since(keeper.changedAt));
    if (keeper.writtenAt) wait = std::max(wait, kSpacingMs - Since(*keeper.writtenAt));
    if (wait > 0) return int(wait);
    return Write(keeper) ? -1 : int(kSpacingMs);
}

}  // namespace

void KeepRecoveryCopy(bool restore) {
    Keeper keeper;
    keeper.file = platform::Device::Get().home() / kCopyName;
    keeper.restorePending = restore;
    keeper.seen = g_editor.ChangeCount();
    keeper.changedAt = Clock::now();
    platform::host::RemoveStaleTemporaries(keeper.file);
    g_keeper = std::move(keeper);
    // Registered last, because OnIdle uses g_keeper without checking it.
    platform::Device::Get().SetIdleTask(OnIdle);
}

void FinishRecoveryCopy() {
    if (!g_keeper) return;
    // An earlier session's copy that was never restored matches neither branch while nothing is
    // modified, so it stays.
    if (Stale(*g_keeper)) {
        Write(*g_keeper);
    } else if (!g_editor.IsModified() && g_keeper->owned) {
        Remove(*g_keeper);
    }
    platform::Device::Get().SetIdleTask(nullptr);
    g_keeper.reset();
}
